#pragma once

#include "plugin/api/service_clients.h"

namespace plugin::api {

struct SupportsMatrix {
  bool ServiceBrokerCli = false;  // "service_broker_cli"
};

// The answer of the BSS catalog API's /info call.
struct BSSInfo {
  SupportsMatrix Supports;  // "supports"
};

// Whether service brokers are managed through the BSS catalog API rather
// than the console API. SERVICE_BROKER_ENDPOINT "BSS" or "VEX" (exactly)
// decides without a call; otherwise the BSS catalog API's /info answer does,
// asked at most twice through `clients`. When both attempts fail the answer
// is false; their errors are not reported. A value that is set and not empty
// but names neither is named in one line on standard error first.
bool isBSSEnabled(ServiceClients& clients);

}  // namespace plugin::api
