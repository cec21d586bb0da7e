// The HTTP transport over libcurl. libcurl is opened with dlopen on the first
// request, so that runs that send nothing (metadata, help, failed guards) do
// not pay for loading it and its dependencies; <curl/curl.h> is used for
// types and constants only.
#include "sdk/common/env/env.h"
#include "sdk/common/file_helpers/file_helpers.h"
#include "sdk/common/rest/posix/curl_library.h"
#include "sdk/common/rest/posix/pre_connect.h"
#include "sdk/common/rest/posix/trust_store.h"
#include "sdk/common/rest/transport.h"
#include "sdk/common/rest/transport_rules.h"
#include "sdk/common/rest/url.h"
#include "sdk/platform/posix/system.h"

#include <curl/curl.h>

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <new>
#include <vector>

namespace sdk::common::rest {
namespace {

struct CurlAPI {
  CURLcode (*global_init)(long);
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_perform)(CURL*);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  void (*easy_cleanup)(CURL*);
  void (*easy_reset)(CURL*);
  const char* (*easy_strerror)(CURLcode);
  curl_slist* (*slist_append)(curl_slist*, const char*);
  void (*slist_free_all)(curl_slist*);
  CURLSH* (*share_init)();
  CURLSHcode (*share_setopt)(CURLSH*, CURLSHoption, ...);
  curl_version_info_data* (*version_info)(CURLversion);
};

std::atomic<bool> curl_loaded{false};
// Whether loading libcurl has been tried, whatever came of it.
std::atomic<bool> curl_tried{false};

Error LoadError(const std::string& soname, const std::string& why) {
  const std::string package = sdk::platform::posix::Libcurl().package;
  return NewError("cannot load " + soname + ", which HTTP requests need" +
                  (package.empty() ? "" : " (install the package " + package + ")") + ": " + why);
}

// Opens the library and resolves every function; on failure the library is closed again.
Result<CurlAPI> OpenCurl(const std::string& soname) {
  // Functions of libcurl and of the thirty-odd libraries under it are bound
  // when first called, as for a program linked with libcurl: binding them
  // all now costs about a millisecond before the first connection.
  void* lib = ::dlopen(soname.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!lib) {
    const char* why = ::dlerror();
    return Fail(LoadError(soname, why ? why : "not found"));
  }
  CurlAPI api{};
  std::string missing;
  auto sym = [&](auto& fn, const char* name) {
    void* p = ::dlsym(lib, name);
    if (!p && missing.empty()) missing = name;
    fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(p);
  };
  sym(api.global_init, "curl_global_init");
  sym(api.easy_init, "curl_easy_init");
  sym(api.easy_setopt, "curl_easy_setopt");
  sym(api.easy_perform, "curl_easy_perform");
  sym(api.easy_getinfo, "curl_easy_getinfo");
  sym(api.easy_cleanup, "curl_easy_cleanup");
  sym(api.easy_reset, "curl_easy_reset");
  sym(api.easy_strerror, "curl_easy_strerror");
  sym(api.slist_append, "curl_slist_append");
  sym(api.slist_free_all, "curl_slist_free_all");
  sym(api.share_init, "curl_share_init");
  sym(api.share_setopt, "curl_share_setopt");
  sym(api.version_info, "curl_version_info");
  if (!missing.empty()) {
    ::dlclose(lib);
    return Fail(LoadError(soname, "the library has no " + missing));
  }
  return api;
}

// The process's libcurl and its shares of TLS sessions and DNS answers.
class Curl {
 public:
  static Result<Curl*> Get() {
    static Result<Curl*> instance = []() -> Result<Curl*> {
      curl_tried = true;
      Result<CurlAPI> api = OpenCurl(sdk::platform::posix::Libcurl().name);
      if (!api) return Fail(api.error());
      if (api->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return Fail(NewError("libcurl failed to initialise"));
      curl_loaded = true;
      return new Curl(*api);  // lives for the whole process
    }();
    return instance;
  }

  const CurlAPI& api() const { return api_; }

  // libcurl's TLS library, such as "OpenSSL/3.0.19"; null when it has none.
  const char* TLSBackend() const { return api_.version_info(CURLVERSION_NOW)->ssl_version; }

  // The share of TLS sessions and DNS answers for connections that trust
  // `store` (null: the certificates libcurl loads itself), for every
  // thread. libcurl cannot tell stores apart, so a TLS session made under
  // one store is never resumed under another. Connections are not shared:
  // libcurl does not support using one connection cache from threads that
  // run at the same time.
  CURLSH* ShareFor(const void* store) {
    std::lock_guard lock(shares_mu_);
    CURLSH*& share = shares_[store];
    if (!share) share = NewShare();
    return share;
  }

 private:
  explicit Curl(const CurlAPI& api) : api_(api) {}

  CURLSH* NewShare() {
    CURLSH* share = api_.share_init();
    api_.share_setopt(share, CURLSHOPT_LOCKFUNC, &Curl::Lock);
    api_.share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Curl::Unlock);
    api_.share_setopt(share, CURLSHOPT_USERDATA, this);
    api_.share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    api_.share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    return share;
  }

  static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<Curl*>(self)->locks_[static_cast<size_t>(data) % kLocks].lock();
  }
  static void Unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<Curl*>(self)->locks_[static_cast<size_t>(data) % kLocks].unlock();
  }

  static constexpr size_t kLocks = CURL_LOCK_DATA_LAST;
  CurlAPI api_;
  std::mutex shares_mu_;
  std::map<const void*, CURLSH*> shares_;
  std::array<std::mutex, kLocks> locks_;
};

// The idle easy handles of one thread, by trust store. Each handle keeps
// the connections it made in a cache of its own, so a thread's connections
// are used by that thread alone (a pool's workers each keep theirs), and
// requests made one after the other on a thread reuse them, whichever
// transport sends them. A connection made under one trust store is never
// reused under another. The handles, and their connections, are closed
// when the thread ends.
class ThreadHandles {
 public:
  ~ThreadHandles() {
    if (!curl_) return;
    for (auto& [store, handles] : idle_) {
      for (CURL* h : handles) curl_->api().easy_cleanup(h);
    }
  }

  CURL* Take(Curl& curl, const void* store) {
    curl_ = &curl;
    std::vector<CURL*>& handles = idle_[store];
    if (handles.empty()) return curl.api().easy_init();
    CURL* h = handles.back();
    handles.pop_back();
    return h;
  }

  void Give(const void* store, CURL* h) {
    curl_->api().easy_reset(h);
    idle_[store].push_back(h);
  }

 private:
  Curl* curl_ = nullptr;
  std::map<const void*, std::vector<CURL*>> idle_;
};

thread_local ThreadHandles thread_handles;

long Millis(std::chrono::milliseconds limit) {
  return static_cast<long>(std::min<std::int64_t>(limit.count(), rules::kMaxTimeoutSeconds * 1000));
}

// Collects the final answer through the shared reader.
struct Exchange {
  explicit Exchange(std::size_t limit) : reader(limit) {}
  rules::AnswerReader reader;

  // Set when the answer could not be kept for want of memory: an exception
  // must not unwind through libcurl's C frames, so the callback stops the
  // transfer and the exception is raised again once libcurl has returned.
  bool out_of_memory = false;

  // Returning anything but the size makes libcurl stop the transfer.
  static size_t OnHeader(char* data, size_t size, size_t n, void* self) {
    return static_cast<Exchange*>(self)->Take(&rules::AnswerReader::HeaderLine, data, size * n);
  }
  static size_t OnBody(char* data, size_t size, size_t n, void* self) {
    return static_cast<Exchange*>(self)->Take(&rules::AnswerReader::BodyBytes, data, size * n);
  }

 private:
  size_t Take(bool (rules::AnswerReader::*read)(std::string_view), const char* data, size_t n) {
    try {
      return (reader.*read)(std::string_view(data, n)) ? n : 0;
    } catch (const std::bad_alloc&) {
      out_of_memory = true;
      return 0;
    }
  }
};

// An easy handle of this thread for one trust store, given back (reset)
// when it goes.
class EasyHandle {
 public:
  EasyHandle(Curl& curl, const void* store) : store_(store), handle_(thread_handles.Take(curl, store)) {}
  ~EasyHandle() {
    if (handle_) thread_handles.Give(store_, handle_);
  }
  EasyHandle(const EasyHandle&) = delete;
  EasyHandle& operator=(const EasyHandle&) = delete;

  CURL* get() const { return handle_; }

 private:
  const void* store_;
  CURL* handle_;
};

// A libcurl header list, freed when it goes.
class HeaderList {
 public:
  explicit HeaderList(const CurlAPI& api) : api_(api) {}
  ~HeaderList() {
    if (list_) api_.slist_free_all(list_);
  }
  HeaderList(const HeaderList&) = delete;
  HeaderList& operator=(const HeaderList&) = delete;

  void Append(const std::string& line) {
    if (curl_slist* grown = api_.slist_append(list_, line.c_str())) list_ = grown;
  }
  curl_slist* get() const { return list_; }

 private:
  const CurlAPI& api_;
  curl_slist* list_ = nullptr;
};

// What libcurl reads from while a request runs; lives until it has run.
struct Transfer {
  std::string url;
  std::string proxy;
  std::string no_proxy;
  char error_buffer[CURL_ERROR_SIZE] = {0};
  Exchange exchange;

  explicit Transfer(std::size_t limit) : exchange(limit) {}
  const CurlAPI* api = nullptr;
  CURL* handle = nullptr;
  // A request with a body or credentials goes to the origin asked and
  // nowhere else (empty: any origin): a redirect that leads elsewhere is
  // refused before a connection is made for it (or, on a connection kept
  // from an earlier request, before it is sent), and its address kept here.
  std::string origin;
  std::string refused;
  bool KeepsToOrigin() const { return !origin.empty(); }

  // Set while a connection started before libcurl was loaded waits: the
  // transfer's first new connection takes it when it goes to the same
  // address and is made by `connect_deadline`.
  bool pre_connect = false;
  std::chrono::steady_clock::time_point connect_deadline;
  curl_socket_t pre_connected = CURL_SOCKET_BAD;

  // libcurl's call for the socket of each new connection, with the URL it
  // is for already in place after a redirect; a bad socket ends the
  // transfer before anything reaches the address.
  static curl_socket_t OpenSocket(void* self, curlsocktype purpose, curl_sockaddr* address) {
    auto* t = static_cast<Transfer*>(self);
    if (t->KeepsToOrigin() && !t->OnOrigin()) return CURL_SOCKET_BAD;
    if (t->pre_connect && purpose == CURLSOCKTYPE_IPCXN) {
      t->pre_connect = false;
      const int fd = TakePreConnected(address->family, address->socktype, &address->addr, address->addrlen,
                                      t->connect_deadline);
      if (fd >= 0) return t->pre_connected = fd;
    }
    return ::socket(address->family, address->socktype, address->protocol);
  }

  // libcurl's call after it has set up each socket: the one taken from the
  // started connection is connected already.
  static int SocketReady(void* self, curl_socket_t fd, curlsocktype) {
    return fd == static_cast<Transfer*>(self)->pre_connected ? CURL_SOCKOPT_ALREADY_CONNECTED
                                                             : CURL_SOCKOPT_OK;
  }

  // libcurl's last call before each request goes out, the first one and
  // each one after a redirect; returning abort ends the transfer.
  static int BeforeRequest(void* self, char*, char*, int, int) {
    return static_cast<Transfer*>(self)->OnOrigin() ? CURL_PREREQFUNC_OK : CURL_PREREQFUNC_ABORT;
  }

  // Whether the URL libcurl is at has the origin asked; if not, it is kept as refused.
  bool OnOrigin() {
    char* effective = nullptr;
    api->easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &effective);
    const std::string target = effective ? effective : "";
    if (Result<URL> u = ParseURL(target); u && Origin(*u) == origin) return true;
    refused = target;
    return false;
  }
};

// Whether the transfer failed on a connection kept from an earlier
// request before any answer came, and without a redirect: the server had
// closed the connection, or closed it while the request went out.
bool ClosedBeforeAnswer(const CurlAPI& api, CURL* h, CURLcode rc) {
  if (rc != CURLE_SEND_ERROR && rc != CURLE_RECV_ERROR && rc != CURLE_GOT_NOTHING) return false;
  long connects = -1, redirects = -1, header_bytes = -1;
  return api.easy_getinfo(h, CURLINFO_NUM_CONNECTS, &connects) == CURLE_OK && connects == 0 &&
         api.easy_getinfo(h, CURLINFO_REDIRECT_COUNT, &redirects) == CURLE_OK && redirects == 0 &&
         api.easy_getinfo(h, CURLINFO_HEADER_SIZE, &header_bytes) == CURLE_OK && header_bytes == 0;
}

void FillHeaders(HeaderList& headers, const Header& header) {
  for (const auto& [name, values] : header) {
    for (const std::string& v : values) {
      // "Name;" is libcurl's way of sending a header with an empty value.
      headers.Append(v.empty() ? name + ";" : name + ": " + v);
    }
  }
  // Leave out what libcurl would add on its own.
  for (const char* name : {"Accept", "Content-Type", "Expect"}) {
    if (!header.Has(name)) headers.Append(std::string(name) + ":");
  }
}

// What a transport's TLS connections trust, beyond libcurl's defaults.
struct ExtraTrust {
  // The process's store of the default bundle, SSL_CERT_FILE and the folder,
  // filled while the first connection is made, when libcurl's TLS library
  // is OpenSSL; otherwise libcurl loads them, as given below.
  void* store = nullptr;
  std::string pem;  // SSL_CERT_FILE's certificates, after the default bundle
  std::string dir;  // SSL_CERT_DIR
  // Why SSL_CERT_FILE cannot be used; every request fails with it.
  Error error;
};

class CurlTransport : public Transport {
 public:
  explicit CurlTransport(TransportOptions options) : options_(options) {}

  Result<HTTPResponse> RoundTrip(const HTTPRequest& request) override {
    if (Error err = rules::Validate(request)) return Fail(err);
    // The process's first request: its connection is opened while libcurl
    // loads (once: a libcurl that failed to load fails every request alike).
    if (!curl_tried) StartPreConnectFor(request.URL);
    // A started connection that nobody took is closed when the request ends.
    struct Settle {
      bool on;
      ~Settle() {
        if (on) SettlePreConnect();
      }
    } settle{PreConnectPending()};
    Result<Curl*> curl = Curl::Get();
    if (!curl) return Fail(curl.error());
    const CurlAPI& api = (*curl)->api();
    const ExtraTrust* trust = options_.SkipSSLValidation ? nullptr : &Trust(**curl);
    if (trust && trust->error) return Fail(rules::RequestError(request, trust->error->Error()));
    EasyHandle handle(**curl, trust ? trust->store : nullptr);
    if (!handle.get()) return Fail(NewError("libcurl could not create a request handle"));

    HeaderList headers(api);
    FillHeaders(headers, request.Header);
    Transfer transfer(options_.MaxAnswerBytes);
    SetOptions(**curl, handle.get(), request, headers, transfer, trust);

    CURLcode rc = api.easy_perform(handle.get());
    if (ClosedBeforeAnswer(api, handle.get(), rc) && rules::Idempotent(request.Method)) {
      // The server closed a kept-alive connection as the request went out:
      // once more, on a new connection.
      transfer = Transfer(options_.MaxAnswerBytes);
      SetOptions(**curl, handle.get(), request, headers, transfer, trust);
      api.easy_setopt(handle.get(), CURLOPT_FRESH_CONNECT, 1L);
      rc = api.easy_perform(handle.get());
    }
    if (transfer.exchange.out_of_memory) throw std::bad_alloc();
    if (transfer.exchange.reader.TooLarge()) {
      return Fail(rules::RequestError(request, rules::TooLargeReason(options_.MaxAnswerBytes)));
    }
    if (rc != CURLE_OK && !transfer.refused.empty()) {
      return Fail(rules::RequestError(request, rules::OtherOriginReason(transfer.refused)));
    }
    if (rc != CURLE_OK) {
      std::string why = transfer.error_buffer[0] ? transfer.error_buffer : api.easy_strerror(rc);
      if (rc == CURLE_OPERATION_TIMEDOUT && why.starts_with("Operation too slow")) {
        why = rules::StallReason(options_.LowSpeedTime.count());
      }
      return Fail(rules::RequestError(request, why));
    }
    return std::move(transfer.exchange.reader.Response());
  }

 private:
  // A direct connection (no proxy) to the request's host and port.
  static void StartPreConnectFor(const URL& u) {
    if (!rules::ProxyFor(u).empty()) return;
    const std::string origin = Origin(u);
    StartPreConnect(rules::HostWithoutPort(u.Host), origin.substr(origin.rfind(':') + 1));
  }

  // How long libcurl may take to make a connection.
  std::chrono::milliseconds ConnectLimit() const {
    std::chrono::milliseconds limit = std::chrono::minutes(5);  // libcurl's own when none is set
    if (options_.ConnectTimeout.count() > 0) limit = std::min(limit, options_.ConnectTimeout);
    if (options_.Timeout.count() > 0) limit = std::min(limit, options_.Timeout);
    return limit;
  }

  // `trust` is null when certificates are not verified.
  void SetOptions(Curl& curl, CURL* h, const HTTPRequest& request, const HeaderList& headers,
                  Transfer& transfer, const ExtraTrust* trust) {
    const CurlAPI& api = curl.api();
    const URL& u = request.URL;
    transfer.url = u.Scheme + "://" + u.Authority + EscapeTarget(u.Path.empty() ? "/" : u.Path);
    if (!u.RawQuery.empty()) transfer.url += "?" + EscapeTarget(u.RawQuery);
    transfer.proxy = rules::ProxyFor(u);
    transfer.no_proxy = rules::NoProxy();

    api.easy_setopt(h, CURLOPT_SHARE, curl.ShareFor(trust ? trust->store : nullptr));
    api.easy_setopt(h, CURLOPT_URL, transfer.url.c_str());
    api.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    api.easy_setopt(h, CURLOPT_ERRORBUFFER, transfer.error_buffer);
    api.easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    api.easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    api.easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    if (options_.FollowRedirects) {
      api.easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
      api.easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
      if (rules::KeepsToOrigin(request)) {
        transfer.api = &api;
        transfer.handle = h;
        transfer.origin = Origin(u);
        api.easy_setopt(h, CURLOPT_PREREQFUNCTION, &Transfer::BeforeRequest);
        api.easy_setopt(h, CURLOPT_PREREQDATA, &transfer);
      }
    }
    if (transfer.proxy.empty() && PreConnectPending()) {
      transfer.pre_connect = true;
      transfer.connect_deadline = std::chrono::steady_clock::now() + ConnectLimit();
      api.easy_setopt(h, CURLOPT_SOCKOPTFUNCTION, &Transfer::SocketReady);
      api.easy_setopt(h, CURLOPT_SOCKOPTDATA, &transfer);
    }
    if (transfer.KeepsToOrigin() || transfer.pre_connect) {
      api.easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, &Transfer::OpenSocket);
      api.easy_setopt(h, CURLOPT_OPENSOCKETDATA, &transfer);
    }
    api.easy_setopt(h, CURLOPT_PROXY, transfer.proxy.c_str());
    api.easy_setopt(h, CURLOPT_NOPROXY, transfer.no_proxy.c_str());
    api.easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    api.easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    api.easy_setopt(h, CURLOPT_HEADERFUNCTION, &Exchange::OnHeader);
    api.easy_setopt(h, CURLOPT_HEADERDATA, &transfer.exchange);
    api.easy_setopt(h, CURLOPT_WRITEFUNCTION, &Exchange::OnBody);
    api.easy_setopt(h, CURLOPT_WRITEDATA, &transfer.exchange);
    if (options_.Timeout.count() > 0) api.easy_setopt(h, CURLOPT_TIMEOUT_MS, Millis(options_.Timeout));
    if (options_.ConnectTimeout.count() > 0)
      api.easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, Millis(options_.ConnectTimeout));
    if (options_.LowSpeedTime.count() > 0) {
      api.easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
      api.easy_setopt(
          h, CURLOPT_LOW_SPEED_TIME,
          static_cast<long>(std::min<std::int64_t>(options_.LowSpeedTime.count(), rules::kMaxTimeoutSeconds)));
    }
    SetTrust(api, h, trust);
    SetMethodAndBody(api, h, request);
  }

  static void SetTrust(const CurlAPI& api, CURL* h, const ExtraTrust* trust) {
    if (!trust) {
      api.easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 0L);
      api.easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 0L);
      return;
    }
    if (trust->store) {
      // libcurl loads no file of its own, and each new TLS connection gets the loaded store.
      api.easy_setopt(h, CURLOPT_CAINFO, nullptr);
      api.easy_setopt(h, CURLOPT_CAPATH, nullptr);
      api.easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, &UseTrustStore);
      api.easy_setopt(h, CURLOPT_SSL_CTX_DATA, trust->store);
      return;
    }
    if (!trust->pem.empty()) {
      curl_blob blob{const_cast<char*>(trust->pem.data()), trust->pem.size(), CURL_BLOB_NOCOPY};
      api.easy_setopt(h, CURLOPT_CAINFO_BLOB, &blob);
    }
    if (!trust->dir.empty()) api.easy_setopt(h, CURLOPT_CAPATH, trust->dir.c_str());
  }

  // The body is not copied: it must outlive the transfer, as the request does.
  static void SetMethodAndBody(const CurlAPI& api, CURL* h, const HTTPRequest& request) {
    const std::string& m = request.Method;
    const bool body = rules::HasBody(request);
    if (m == "HEAD") {
      api.easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else if (m == "POST") {
      api.easy_setopt(h, CURLOPT_POST, 1L);
    } else if (m != "GET" || body) {
      api.easy_setopt(h, CURLOPT_CUSTOMREQUEST, m.c_str());
    }
    if (body) {
      api.easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
      api.easy_setopt(h, CURLOPT_POSTFIELDS, request.Body.data());
    }
  }

 private:
  static bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }

  static std::string Info(const CurlAPI& api, CURL* h, CURLINFO what) {
    char* value = nullptr;
    return h && api.easy_getinfo(h, what, &value) == CURLE_OK && value ? value : "";
  }

  // Settled on the first request of this transport: libcurl's default
  // bundle and folder, with SSL_CERT_FILE's certificates added and
  // SSL_CERT_DIR in place of the folder. SSL_CERT_FILE is read here, so that
  // a file that cannot be used fails the request before anything is sent;
  // the store parses the files meanwhile. Certificates given as memory
  // replace libcurl's bundle file, so there the bundle goes in first.
  const ExtraTrust& Trust(Curl& curl) {
    std::call_once(trust_once_, [&] {
      const CurlAPI& api = curl.api();
      // The defaults are libcurl's, the same on every handle.
      EasyHandle probe(curl, nullptr);
      CURL* h = probe.get();
      // Trust files are read only when they are regular files of a sane
      // size: a pipe or a device would block or never end.
      const std::string bundle = Info(api, h, CURLINFO_CAINFO);
      const std::string file = env::Get("SSL_CERT_FILE");
      std::string extra;
      if (!file.empty()) {
        Result<std::string> read = file_helpers::ReadRegularFile(file);
        if (!read) {
          trust_.error = NewError("SSL_CERT_FILE: " + read.error()->Error());
          return;
        }
        extra = std::move(*read);
      }
      trust_.dir = env::Get("SSL_CERT_DIR");

      TrustSettings settings;
      if (!bundle.empty() && IsRegularFile(bundle)) settings.Files.push_back(bundle);
      if (!extra.empty()) settings.Files.push_back(file);
      settings.Dir = trust_.dir.empty() ? Info(api, h, CURLINFO_CAPATH) : trust_.dir;
      trust_.store = SharedTrustStore(curl.TLSBackend(), settings);
      if (trust_.store || extra.empty()) return;

      if (!bundle.empty()) trust_.pem = file_helpers::ReadRegularFile(bundle).value_or("");
      if (!trust_.pem.empty() && trust_.pem.back() != '\n') trust_.pem.push_back('\n');
      trust_.pem += extra;
    });
    return trust_;
  }

  TransportOptions options_;
  std::once_flag trust_once_;
  ExtraTrust trust_;
};

}  // namespace

Error ProbeCurlLibrary(const std::string& soname) {
  Result<CurlAPI> api = OpenCurl(soname);
  return api ? nullptr : api.error();
}

bool CurlLibraryLoaded() { return curl_loaded; }

std::shared_ptr<Transport> NewHTTPTransport(TransportOptions options) {
  return std::make_shared<CurlTransport>(options);
}

}  // namespace sdk::common::rest
