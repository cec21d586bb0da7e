// OpenSSL is not linked: the plug-in starts without it, and libcurl brings
// it in with its first request. The few functions used here are looked up
// in the copies libcurl loaded; their types and the constants come from
// OpenSSL's headers.
#include "sdk/common/rest/posix/trust_store.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <string_view>

namespace sdk::common::rest {
namespace {

struct OpenSSL {
  decltype(&::X509_STORE_new) store_new;
  decltype(&::X509_STORE_free) store_free;
  decltype(&::X509_STORE_load_locations) store_load_locations;
  decltype(&::X509_STORE_set_flags) store_set_flags;
  decltype(&::ERR_clear_error) clear_error;
  decltype(&::SSL_CTX_ctrl) ctx_ctrl;
};

// Null unless every function is there in libraries already in the process.
const OpenSSL* FindOpenSSL(std::string_view backend) {
  const char* suffix = backend.starts_with("OpenSSL/3.")     ? ".so.3"
                       : backend.starts_with("OpenSSL/1.1.") ? ".so.1.1"
                                                             : nullptr;
  if (!suffix) return nullptr;
  void* ssl = ::dlopen((std::string("libssl") + suffix).c_str(), RTLD_NOLOAD | RTLD_LAZY);
  void* crypto = ::dlopen((std::string("libcrypto") + suffix).c_str(), RTLD_NOLOAD | RTLD_LAZY);
  if (!ssl || !crypto) return nullptr;
  static OpenSSL api;
  bool complete = true;
  auto sym = [&](void* lib, auto& fn, const char* name) {
    void* p = ::dlsym(lib, name);
    complete = complete && p;
    fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(p);
  };
  sym(crypto, api.store_new, "X509_STORE_new");
  sym(crypto, api.store_free, "X509_STORE_free");
  sym(crypto, api.store_load_locations, "X509_STORE_load_locations");
  sym(crypto, api.store_set_flags, "X509_STORE_set_flags");
  sym(crypto, api.clear_error, "ERR_clear_error");
  sym(ssl, api.ctx_ctrl, "SSL_CTX_ctrl");
  return complete ? &api : nullptr;
}

X509_STORE* LoadStore(const OpenSSL& api, const TrustSettings& settings) {
  X509_STORE* store = api.store_new();
  bool ok = store != nullptr;
  for (const std::string& file : settings.Files)
    ok = ok && api.store_load_locations(store, file.c_str(), nullptr) == 1;
  if (!settings.Dir.empty()) ok = ok && api.store_load_locations(store, nullptr, settings.Dir.c_str()) == 1;
  // Trust a chain from the store's own issuers first, and an intermediate
  // certificate in the store as an anchor: what libcurl sets on the stores
  // it fills itself.
  ok = ok && api.store_set_flags(store, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN) == 1;
  // A failed load leaves errors behind in this thread, where libcurl would
  // take them for its own.
  api.clear_error();
  if (ok) return store;
  if (store) api.store_free(store);
  return nullptr;
}

// Set once, before the first store is handed out.
const OpenSSL* api_in_use = nullptr;

}  // namespace

void* SharedTrustStore(const char* tls_backend, const TrustSettings& settings) {
  static std::mutex mu;
  static std::map<TrustSettings, X509_STORE*> stores;  // null: failed to load
  std::lock_guard lock(mu);
  static const OpenSSL* api = api_in_use = FindOpenSSL(tls_backend ? tls_backend : "");
  if (!api) return nullptr;
  auto [at, added] = stores.try_emplace(settings, nullptr);
  if (added) at->second = LoadStore(*api, settings);
  return at->second;
}

CURLcode UseTrustStore(CURL*, void* ssl_ctx, void* store) {
  // Not the context's certificate store: libcurl may fill that one after
  // this call, or put there a store it keeps per handle (as seen with
  // libcurl 7.88), and it would write to a store other threads verify with.
  // SSL_CTX_set1_verify_cert_store, a macro over SSL_CTX_ctrl.
  return api_in_use->ctx_ctrl(static_cast<SSL_CTX*>(ssl_ctx), SSL_CTRL_SET_VERIFY_CERT_STORE, 1, store) == 1
             ? CURLE_OK
             : CURLE_SSL_CERTPROBLEM;
}

}  // namespace sdk::common::rest
