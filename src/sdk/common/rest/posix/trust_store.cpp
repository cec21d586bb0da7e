// OpenSSL is not linked: the plug-in starts without it, and libcurl brings
// it in with its first request. The few functions used here are looked up
// in the copies libcurl loaded; their types and the constants come from
// OpenSSL's headers.
#include "sdk/common/rest/posix/trust_store.h"

#include "sdk/common/file_helpers/file_helpers.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <system_error>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>
#include <vector>

namespace sdk::common::rest {
namespace {

struct OpenSSL {
  decltype(&::X509_STORE_new) store_new;
  decltype(&::X509_STORE_free) store_free;
  decltype(&::X509_STORE_set_flags) store_set_flags;
  decltype(&::X509_STORE_add_cert) store_add_cert;
  decltype(&::X509_STORE_add_lookup) store_add_lookup;
  decltype(&::X509_STORE_lock) store_lock;
  decltype(&::X509_STORE_unlock) store_unlock;
  decltype(&::X509_STORE_get0_objects) store_get0_objects;
  decltype(&::X509_OBJECT_retrieve_by_subject) object_retrieve_by_subject;
  decltype(&::X509_OBJECT_get0_X509) object_get0_x509;
  decltype(&::X509_OBJECT_set1_X509) object_set1_x509;
  decltype(&::X509_LOOKUP_meth_new) lookup_meth_new;
  decltype(&::X509_LOOKUP_meth_set_get_by_subject) lookup_meth_set_get_by_subject;
  decltype(&::X509_LOOKUP_set_method_data) lookup_set_method_data;
  decltype(&::X509_LOOKUP_get_method_data) lookup_get_method_data;
  decltype(&::X509_LOOKUP_get_store) lookup_get_store;
  // X509_NAME_hash_ex with the default library context (OpenSSL 3), or
  // X509_NAME_hash (1.1): the hash a certificate folder's file names use.
  unsigned long (*name_hash_ex)(const X509_NAME*, OSSL_LIB_CTX*, const char*, int*);
  unsigned long (*name_hash)(const X509_NAME*);
  decltype(&::X509_free) x509_free;
  decltype(&::X509_verify_cert) verify_cert;
  decltype(&::BIO_new_mem_buf) bio_new_mem_buf;
  decltype(&::BIO_free) bio_free;
  decltype(&::PEM_read_bio_X509_AUX) pem_read_x509_aux;
  decltype(&::ERR_clear_error) clear_error;
  decltype(&::SSL_CTX_ctrl) ctx_ctrl;
  decltype(&::SSL_CTX_set_cert_verify_callback) ctx_set_cert_verify_callback;

  unsigned long Hash(const X509_NAME* name) const {
    return name_hash_ex ? name_hash_ex(name, nullptr, nullptr, nullptr) : name_hash(name);
  }
};

// Null unless every function is there in libraries already in the process.
const OpenSSL* FindOpenSSL(std::string_view backend) {
  const bool v3 = backend.starts_with("OpenSSL/3.");
  const char* suffix = v3 ? ".so.3" : backend.starts_with("OpenSSL/1.1.") ? ".so.1.1" : nullptr;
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
  sym(crypto, api.store_set_flags, "X509_STORE_set_flags");
  sym(crypto, api.store_add_cert, "X509_STORE_add_cert");
  sym(crypto, api.store_add_lookup, "X509_STORE_add_lookup");
  sym(crypto, api.store_lock, "X509_STORE_lock");
  sym(crypto, api.store_unlock, "X509_STORE_unlock");
  sym(crypto, api.store_get0_objects, "X509_STORE_get0_objects");
  sym(crypto, api.object_retrieve_by_subject, "X509_OBJECT_retrieve_by_subject");
  sym(crypto, api.object_get0_x509, "X509_OBJECT_get0_X509");
  sym(crypto, api.object_set1_x509, "X509_OBJECT_set1_X509");
  sym(crypto, api.lookup_meth_new, "X509_LOOKUP_meth_new");
  sym(crypto, api.lookup_meth_set_get_by_subject, "X509_LOOKUP_meth_set_get_by_subject");
  sym(crypto, api.lookup_set_method_data, "X509_LOOKUP_set_method_data");
  sym(crypto, api.lookup_get_method_data, "X509_LOOKUP_get_method_data");
  sym(crypto, api.lookup_get_store, "X509_LOOKUP_get_store");
  if (v3) {
    sym(crypto, api.name_hash_ex, "X509_NAME_hash_ex");
  } else {
    sym(crypto, api.name_hash, "X509_NAME_hash");
  }
  sym(crypto, api.x509_free, "X509_free");
  sym(crypto, api.verify_cert, "X509_verify_cert");
  sym(crypto, api.bio_new_mem_buf, "BIO_new_mem_buf");
  sym(crypto, api.bio_free, "BIO_free");
  sym(crypto, api.pem_read_x509_aux, "PEM_read_bio_X509_AUX");
  sym(crypto, api.clear_error, "ERR_clear_error");
  sym(ssl, api.ctx_ctrl, "SSL_CTX_ctrl");
  sym(ssl, api.ctx_set_cert_verify_callback, "SSL_CTX_set_cert_verify_callback");
  return complete ? &api : nullptr;
}

// The threads that fill stores. They are joined when the process exits,
// before OpenSSL's own clean-up, which was registered earlier (when libcurl
// initialised it) and so runs later.
class Loaders {
 public:
  ~Loaders() {
    stop_ = true;
    for (std::thread& t : threads_) t.join();
  }
  void Add(std::thread t) { threads_.push_back(std::move(t)); }
  bool Stopping() const { return stop_; }

 private:
  std::vector<std::thread> threads_;
  std::atomic<bool> stop_{false};
};

// One certificate store and what fills it: the files, read once on a
// thread of their own, and the folder, read a hash at a time as chains are
// verified. Lives until the process ends.
class TrustStore {
 public:
  TrustStore(const OpenSSL& api, TrustSettings settings) : api_(api), settings_(std::move(settings)) {}
  ~TrustStore() {
    if (store_) api_.store_free(store_);
  }
  TrustStore(const TrustStore&) = delete;
  TrustStore& operator=(const TrustStore&) = delete;

  // False when OpenSSL could not make the store.
  bool Init() {
    store_ = api_.store_new();
    if (!store_) return false;
    // Trust a chain from the store's own issuers first, and an intermediate
    // certificate in the store as an anchor: what libcurl sets on the
    // stores it fills itself.
    bool ok = api_.store_set_flags(store_, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN) == 1;
    if (ok && !settings_.Dir.empty()) {
      X509_LOOKUP* lookup = api_.store_add_lookup(store_, FolderMethod(api_));
      ok = lookup && api_.lookup_set_method_data(lookup, this) == 1;
    }
    api_.clear_error();
    return ok;
  }

  // Fills the store from the files on a new thread, or here when no thread
  // can be started.
  void StartLoading(Loaders& loaders) {
    try {
      loaders.Add(std::thread([this, &loaders] { LoadFiles(loaders); }));
    } catch (const std::system_error&) {
      LoadFiles(loaders);
    }
  }

  // Gives the context this store to verify peers with, and has each
  // verification wait until the files are in.
  int UseIn(SSL_CTX* ctx) {
    // Not the context's certificate store: libcurl may fill that one after
    // this call, or put there a store it keeps per handle (as seen with
    // libcurl 7.88), and it would write to a store other threads verify
    // with. SSL_CTX_set1_verify_cert_store, a macro over SSL_CTX_ctrl.
    if (api_.ctx_ctrl(ctx, SSL_CTRL_SET_VERIFY_CERT_STORE, 1, store_) != 1) return 0;
    api_.ctx_set_cert_verify_callback(ctx, &TrustStore::Verify, this);
    return 1;
  }

 private:
  static int Verify(X509_STORE_CTX* ctx, void* self) {
    auto* store = static_cast<TrustStore*>(self);
    store->WaitLoaded();
    return store->api_.verify_cert(ctx);
  }

  void WaitLoaded() {
    std::unique_lock lock(loaded_mu_);
    loaded_cv_.wait(lock, [this] { return loaded_; });
  }

  void LoadFiles(const Loaders& loaders) {
    for (const std::string& file : settings_.Files) {
      if (loaders.Stopping()) break;
      if (Result<std::string> pem = file_helpers::ReadRegularFile(file)) AddCertificates(*pem, &loaders);
    }
    // What a malformed block or the end of the text left in this thread.
    api_.clear_error();
    {
      std::lock_guard lock(loaded_mu_);
      loaded_ = true;
    }
    loaded_cv_.notify_all();
  }

  // Adds every certificate of the PEM text, up to a malformed block.
  void AddCertificates(std::string_view pem, const Loaders* loaders) {
    if (pem.size() > static_cast<size_t>(INT32_MAX)) return;
    BIO* bio = api_.bio_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (!bio) return;
    while (X509* cert = api_.pem_read_x509_aux(bio, nullptr, nullptr, const_cast<char*>(""))) {
      // A certificate already there is no error.
      api_.store_add_cert(store_, cert);
      api_.x509_free(cert);
      if (loaders && loaders->Stopping()) break;
    }
    api_.bio_free(bio);
  }

  // The certificates of the folder for names with this hash, read once:
  // "<hash>.0", "<hash>.1" and so on up to the first that does not exist,
  // as OpenSSL names them. Only regular files of a sane size are read; a
  // pipe or a device there would block or never end.
  void LoadHashed(unsigned long hash) {
    std::lock_guard lock(folder_mu_);
    if (!hashes_read_.insert(hash).second) return;
    char name[32];
    for (int k = 0;; ++k) {
      std::snprintf(name, sizeof name, "/%08lx.%d", hash, k);
      const std::string path = settings_.Dir + name;
      struct stat st {};
      if (::stat(path.c_str(), &st) != 0) break;
      if (Result<std::string> pem = file_helpers::ReadRegularFile(path)) AddCertificates(*pem, nullptr);
    }
  }

  // OpenSSL's call when a chain needs a certificate of this subject that the
  // store does not hold yet.
  static int BySubject(X509_LOOKUP* lookup, X509_LOOKUP_TYPE type, const X509_NAME* name, X509_OBJECT* ret) {
    if (type != X509_LU_X509) return 0;
    auto* self = static_cast<TrustStore*>(self_api()->lookup_get_method_data(lookup));
    const OpenSSL& api = self->api_;
    self->LoadHashed(api.Hash(name));
    api.clear_error();
    X509_STORE* store = api.lookup_get_store(lookup);
    X509* found = nullptr;
    if (api.store_lock(store) != 1) return 0;
    if (X509_OBJECT* object =
            api.object_retrieve_by_subject(api.store_get0_objects(store), X509_LU_X509, name)) {
      found = api.object_get0_x509(object);
      if (found && api.object_set1_x509(ret, found) != 1) found = nullptr;
    }
    api.store_unlock(store);
    if (!found) return 0;
    // The caller takes a reference of its own to what a lookup returns, and
    // the store keeps the certificate: the one set1 took goes back.
    api.x509_free(found);
    return 1;
  }

  static const OpenSSL*& self_api() {
    static const OpenSSL* api = nullptr;
    return api;
  }

  static X509_LOOKUP_METHOD* FolderMethod(const OpenSSL& api) {
    static X509_LOOKUP_METHOD* method = [&] {
      self_api() = &api;
      X509_LOOKUP_METHOD* m = api.lookup_meth_new("hashed folder, regular files only");
      if (m) api.lookup_meth_set_get_by_subject(m, &TrustStore::BySubject);
      return m;
    }();
    return method;
  }

  const OpenSSL& api_;
  const TrustSettings settings_;
  X509_STORE* store_ = nullptr;

  std::mutex loaded_mu_;
  std::condition_variable loaded_cv_;
  bool loaded_ = false;

  std::mutex folder_mu_;
  std::set<unsigned long> hashes_read_;
};

}  // namespace

void* SharedTrustStore(const char* tls_backend, const TrustSettings& settings) {
  static std::mutex mu;
  std::lock_guard lock(mu);
  static const OpenSSL* api = FindOpenSSL(tls_backend ? tls_backend : "");
  if (!api) return nullptr;
  // Made after libcurl initialised OpenSSL: see Loaders.
  static Loaders loaders;
  static std::map<TrustSettings, TrustStore*> stores;  // null: OpenSSL could not make it
  auto [at, added] = stores.try_emplace(settings, nullptr);
  if (added) {
    auto store = std::make_unique<TrustStore>(*api, settings);
    if (store->Init()) {
      at->second = store.release();
      at->second->StartLoading(loaders);
    }
  }
  return at->second;
}

CURLcode UseTrustStore(CURL*, void* ssl_ctx, void* store) {
  return static_cast<TrustStore*>(store)->UseIn(static_cast<SSL_CTX*>(ssl_ctx)) == 1 ? CURLE_OK
                                                                                     : CURLE_SSL_CERTPROBLEM;
}

}  // namespace sdk::common::rest
