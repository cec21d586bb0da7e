/*
 * Creates a throwaway certificate authority and a server certificate signed by it, and writes them
 * with the server's key as PEM files. The authority's own key is never written, so no further
 * certificates can be issued from it later. Failures to generate keys, build extensions, sign or
 * write are thrown as std::runtime_error.
 */
#include "certificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace sandbox {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

// The context supplies the certificates that values such as "hash" and "keyid:always" are computed
// from, so the subject's public key must already be set.
void Extend(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) throw std::runtime_error("cannot build the certificate extension " + std::string(value));
  X509_add_ext(cert, ext, -1);
  // X509_add_ext stores a copy, so the extension built here is still ours to free.
  X509_EXTENSION_free(ext);
}

// A certificate for the key, signed by the issuer (self-signed when the
// issuer is null), valid from an hour ago for a year.
Cert Issue(EVP_PKEY* key, const char* name, X509* issuer, EVP_PKEY* issuer_key, long serial) {
  Cert cert(X509_new(), X509_free);
  X509* c = cert.get();
  // Versions count from zero: 2 means X.509 v3, the version that allows extensions.
  X509_set_version(c, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(c), serial);
  X509_gmtime_adj(X509_getm_notBefore(c), -3600);
  X509_gmtime_adj(X509_getm_notAfter(c), 365L * 24 * 3600);
  X509_set_pubkey(c, key);
  X509_NAME_add_entry_by_txt(X509_get_subject_name(c), "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
  // Must follow the subject name, because a self-signed certificate copies its own.
  X509_set_issuer_name(c, X509_get_subject_name(issuer ? issuer : c));
  X509* signer = issuer ? issuer : c;
  if (!issuer) {
    Extend(c, signer, NID_basic_constraints, "critical,CA:TRUE");
    Extend(c, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    Extend(c, signer, NID_subject_key_identifier, "hash");
  } else {
    Extend(c, signer, NID_basic_constraints, "critical,CA:FALSE");
    Extend(c, signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    Extend(c, signer, NID_ext_key_usage, "serverAuth");
    // Reads the key identifier that the authority received in the other branch, so the authority
    // has to be issued first.
    Extend(c, signer, NID_authority_key_identifier, "keyid:always");
  }
  // Signing comes last, as the signature covers every field set above.
  if (!X509_sign(c, issuer_key ? issuer_key : key, EVP_sha256()))
    throw std::runtime_error("cannot sign a certificate");
  return cert;
}

// Callers pass either a certificate or a key and null for the other; a certificate wins if both
// are given.
void Write(const std::string& path, X509* cert, EVP_PKEY* key) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) throw std::runtime_error("cannot write " + path);
  // The mode is narrowed before any key bytes are written.
  if (key) ::chmod(path.c_str(), 0600);
  bool ok =
      cert ? PEM_write_X509(f, cert) : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
  // fclose is tested first so that the file is closed even after a failed write; it also reports
  // errors from flushing buffered data.
  if (std::fclose(f) != 0 || !ok) throw std::runtime_error("cannot write " + path);
}

}  // namespace

CertificateFiles GenerateCertificates(const std::string& dir) {
  Key ca_key(EVP_EC_gen("P-256"), EVP_PKEY_free);
  Key key(EVP_EC_gen("P-256"), EVP_PKEY_free);
  if (!ca_key || !key) throw std::runtime_error("cannot generate a key");
  Cert ca = Issue(ca_key.get(), "offerkeep sandbox authority", nullptr, nullptr, 1);
  Cert cert = Issue(key.get(), "127.0.0.1", ca.get(), ca_key.get(), 2);
  CertificateFiles files{dir + "/ca.pem", dir + "/server.pem", dir + "/server-key.pem"};
  Write(files.CACert, ca.get(), nullptr);
  Write(files.ServerCert, cert.get(), nullptr);
  Write(files.ServerKey, nullptr, key.get());
  return files;
}

}  // namespace sandbox
