/*
 * Sends catalog requests for a service described by a Service value, with a token that several
 * clients can share. Send runs the service's hook, copies the token's present value into the
 * default headers and leaves the 401 handling to sendWithRefresh. walkPages goes through Send for
 * a page, lets the service's PageFormat read it, hands the elements out and works out the next
 * address by the format's link rule.
 */
#include "plugin/api/client/client.h"

#include "plugin/version/version.h"
#include "sdk/platform/process.h"
#include "sdk/skyloft/http/trace_logging_transport.h"

#include <nlohmann/json.hpp>

namespace plugin::api::client {
namespace rest = sdk::common::rest;
using sdk::common::Error;

namespace {

constexpr std::string_view kUserAgentPrefix = "offerkeep CLI plugin v";

}  // namespace

std::shared_ptr<rest::Transport> NewCatalogTransport(bool skipSSLValidation,
                                                     sdk::plugin::PluginContext& context,
                                                     bool wholeExchanges) {
  rest::TransportOptions options;
  options.SkipSSLValidation = skipSSLValidation;
  options.Timeout = rest::TimeLimit(context.HTTPTimeout());
  return sdk::skyloft::http::NewTraceLoggingTransport(rest::NewHTTPTransport(options), wholeExchanges);
}

std::string userAgent() {
  return std::string(kUserAgentPrefix) + " " + version::PLUGIN_VERSION.String() + " /" +
         std::string(sdk::platform::OSName());
}

Client::Client(Service service, ClientSetup setup, std::shared_ptr<Token> token)
    : service_(std::move(service)), token_(std::move(token)) {
  client_.HTTPClient = std::move(setup.Transport);
  client_.DefaultHeader = std::move(setup.Header);
  takeToken();
}

// An empty token is written only when the service asks for it. Otherwise the header is left alone,
// and an Authorization set earlier stays in place.
void Client::takeToken() {
  // The stored token carries its own scheme word.
  if (std::string value = token_->Current(); !value.empty() || service_.SendsEmptyToken)
    client_.DefaultHeader.Set("Authorization", std::move(value));
}

Client Client::Fork(std::shared_ptr<rest::Transport> transport) const {
  rest::Header header = client_.DefaultHeader;
  // The copied value may be out of date. If the shared token has since become empty and the
  // service does not send empty tokens, takeToken would leave the old value standing.
  header.Del("Authorization");
  return Client(service_, ClientSetup{std::move(transport), std::move(header)}, token_);
}

ClientResult Client::Send(rest::Request request, rest::BodyTarget result) {
  if (service_.Before) {
    if (Error err = service_.Before(request)) return sdk::common::Fail(std::move(err));
  }
  // A client sharing the token may have renewed it since the last call.
  takeToken();
  return sendWithRefresh(client_, request, result, *token_, service_.OnError);
}

std::string Client::URL(std::string_view path) const {
  if (service_.Endpoint.empty()) return std::string(path);
  return service_.Endpoint + rest::cleanPath(path);
}

ClientResult Client::walkPages(PageAddress address, ResourceSink& sink) {
  using sdk::common::Fail;
  const PageFormat& format = *service_.Pages;
  VisitedPages visited;
  while (true) {
    if (Error err = visited.Visit(address.Text)) return Fail(std::move(err));
    // Starts empty for each page, so that a page without a link cannot inherit the previous one.
    Page page;
    ClientResult res =
        Send(address.Get(), [&](const nlohmann::json& value) { return format.Read(value, sink, page); });
    if (!res) return res;
    if (format.EmptyPageEnds && page.Count == 0) return res;
    // HandOut comes first in the test because the last page has no next link but still has
    // elements to deliver.
    if (!sink.HandOut() || page.Next.empty()) return res;
    if (format.Next == PageFormat::Link::PathOnEndpoint) {
      address = PageAddress{URL(page.Next), std::nullopt};
    } else {
      sdk::common::Result<PageAddress> next = FollowReference(address, page.Next);
      if (!next) return Fail(next.error());
      address = std::move(*next);
    }
  }
}

}  // namespace plugin::api::client
