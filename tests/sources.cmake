# The sources of the tests, listed per executable and library (the plug-in's
# own are in cmake/Sources.cmake, with how the lists are read). A new test
# goes into the first list whose needs it meets:
# - OFFERKEEP_UNIT_TESTS: runs on every system, also Windows (under Wine)
#   and macOS;
# - OFFERKEEP_UNIT_TESTS_POSIX: needs the POSIX test support (terminals,
#   child processes, permission bits) but no HTTP server;
# - OFFERKEEP_UNIT_TESTS_FAKE_SERVER: starts a fake HTTP server
#   (support/fake_server.h, built on cpp-httplib and OpenSSL, which only the
#   native build links; the libc++ build runs these on libstdc++).
set(OFFERKEEP_TESTS_DIR ${CMAKE_SOURCE_DIR}/tests)

# Shared support code: temporary homes, environments, recording transports.
offerkeep_source_list(OFFERKEEP_TEST_SUPPORT_SOURCES ${OFFERKEEP_TESTS_DIR}
  support/recording_transport.cpp
  support/scoped_env.cpp
  support/stubs.cpp)
# Child processes, pseudo-terminals and the sandbox.
offerkeep_source_list(OFFERKEEP_TEST_SUPPORT_POSIX_SOURCES ${OFFERKEEP_TESTS_DIR}
  support/process.cpp
  support/pty.cpp
  support/sandbox.cpp
  support/temp_dir.cpp
  support/posix/put_env.cpp)
offerkeep_source_list(OFFERKEEP_TEST_SUPPORT_WINDOWS_SOURCES ${OFFERKEEP_TESTS_DIR}
  support/windows/put_env.cpp
  support/windows/temp_dir.cpp)
offerkeep_source_list(OFFERKEEP_FAKE_SERVER_SOURCES ${OFFERKEEP_TESTS_DIR}
  support/fake_server.cpp)

offerkeep_source_list(OFFERKEEP_UNIT_TESTS ${OFFERKEEP_TESTS_DIR}
  unit/catalog_plugin_test.cpp

  unit/plugin/api/accept_langs_test.cpp
  unit/plugin/api/endpoints_test.cpp
  unit/plugin/api/escape_test.cpp
  unit/plugin/api/resource_catalog_query_test.cpp
  unit/plugin/api/resource_catalog_repository_test.cpp
  unit/plugin/api/service_brokers_test.cpp
  unit/plugin/api/service_offerings_test.cpp
  unit/plugin/api/templates_test.cpp
  unit/plugin/commands/guards_test.cpp
  unit/plugin/commands/reload_cf_service_test.cpp
  unit/plugin/commands/service_broker_commands_test.cpp
  unit/plugin/commands/service_broker_input_test.cpp
  unit/plugin/commands/service_metadata_verify_pool_test.cpp
  unit/plugin/commands/service_metadata_verify_rules_test.cpp
  unit/plugin/commands/service_metadata_verify_test.cpp
  unit/plugin/commands/service_offerings_test.cpp
  unit/plugin/commands/template_registry_test.cpp
  unit/plugin/errors/composed_error_test.cpp
  unit/plugin/errors/server_error_test.cpp
  unit/plugin/helpers/fetch_ahead_test.cpp
  unit/plugin/i18n/i18n_test.cpp
  unit/plugin/models/entry_test.cpp
  unit/plugin/output/report_test.cpp
  unit/plugin/ui/tree_table_test.cpp

  unit/sdk/common/error_test.cpp
  unit/sdk/common/fill_test.cpp
  unit/sdk/common/cli/app_test.cpp
  unit/sdk/common/env/env_test.cpp
  unit/sdk/common/json/decode_test.cpp
  unit/sdk/common/json/host_json_test.cpp
  unit/sdk/common/json/raw_object_test.cpp
  unit/sdk/common/json/tokenizer_test.cpp
  unit/sdk/common/output/output_test.cpp
  unit/sdk/common/rest/transport_rules_test.cpp
  unit/sdk/common/rest/url_test.cpp
  unit/sdk/common/strings/from_chars_test.cpp
  unit/sdk/common/strings/strings_test.cpp
  unit/sdk/i18n/catalogs_test.cpp
  unit/sdk/i18n/i18n_test.cpp
  unit/sdk/platform/platform_test.cpp
  unit/sdk/plugin/plugin_config_threads_test.cpp
  unit/sdk/skyloft/configuration/config_decoders_fuzz_test.cpp
  unit/sdk/skyloft/configuration/core_config/cf_config_repository_test.cpp
  unit/sdk/skyloft/configuration/core_config/config_repository_test.cpp
  unit/sdk/skyloft/configuration/core_config/sk_config_repository_test.cpp
  unit/sdk/skyloft/configuration/core_config/token_info_test.cpp
  unit/sdk/skyloft/terminal/color_test.cpp
  unit/sdk/skyloft/terminal/table_test.cpp)
offerkeep_source_list(OFFERKEEP_UNIT_TESTS_POSIX ${OFFERKEEP_TESTS_DIR}
  unit/sdk/common/file_helpers/file_helpers_test.cpp
  unit/sdk/plugin/plugin_config_store_test.cpp
  unit/sdk/skyloft/configuration/disk_persistor_test.cpp
  unit/sdk/skyloft/configuration/config_helpers/config_helpers_test.cpp
  unit/sdk/skyloft/terminal/prompt_test.cpp
  unit/sdk/skyloft/terminal/ui_test.cpp
  unit/sdk/skyloft/trace/trace_test.cpp)
offerkeep_source_list(OFFERKEEP_UNIT_TESTS_FAKE_SERVER ${OFFERKEEP_TESTS_DIR}
  unit/lazy_libcurl_test.cpp

  unit/plugin/api/client_test.cpp
  unit/plugin/api/service_clients_test.cpp
  unit/plugin/commands/console_api_test.cpp
  unit/plugin/commands/service_metadata_verify_fetch_ahead_test.cpp

  unit/sdk/common/rest/client_test.cpp
  unit/sdk/common/rest/connection_test.cpp
  unit/sdk/plugin/plugin_context_test.cpp
  unit/sdk/skyloft/authentication/token_clients_test.cpp
  unit/sdk/skyloft/http/trace_logging_transport_test.cpp

  unit/support/fake_server_test.cpp)
# The Windows side of paths and of the network, in the Windows unit tests.
offerkeep_source_list(OFFERKEEP_UNIT_TESTS_WINDOWS ${OFFERKEEP_TESTS_DIR}
  windows/paths_test.cpp
  windows/winhttp_transport_test.cpp)

# The end-to-end tests: the built programs run as the host runs them.
offerkeep_source_list(OFFERKEEP_E2E_TESTS ${OFFERKEEP_TESTS_DIR}
  e2e/color_test.cpp
  e2e/console_api_test.cpp
  e2e/console_commands_test.cpp
  e2e/damaged_files_test.cpp
  e2e/empty_names_test.cpp
  e2e/fault_injection_test.cpp
  e2e/i18n_test.cpp
  e2e/json_output_catalog_test.cpp
  e2e/json_output_test.cpp
  e2e/metadata_test.cpp
  e2e/output_order_test.cpp
  e2e/prompt_test.cpp
  e2e/reload_from_cf_test.cpp
  e2e/sandbox_catalog_test.cpp
  e2e/sandbox_commands_test.cpp
  e2e/sandbox_platform_test.cpp
  e2e/sandbox_session_test.cpp
  e2e/secrets_test.cpp
  e2e/service_broker_test.cpp
  e2e/service_metadata_verify_test.cpp
  e2e/service_offerings_test.cpp
  e2e/standard_streams_test.cpp
  e2e/template_registry_test.cpp)

# The stress tests of the configuration files, and their writer program.
offerkeep_source_list(OFFERKEEP_STRESS_TESTS ${OFFERKEEP_TESTS_DIR}
  stress/config_stress_test.cpp)
offerkeep_source_list(OFFERKEEP_STRESS_HELPER_SOURCES ${OFFERKEEP_TESTS_DIR}
  stress/stress_helper.cpp)

# The libFuzzer targets, one executable each, named after the file.
offerkeep_source_list(OFFERKEEP_FUZZ_SOURCES ${OFFERKEEP_TESTS_DIR}
  fuzz/cli_fuzz.cpp
  fuzz/config_fuzz.cpp
  fuzz/layout_fuzz.cpp
  fuzz/parse_fuzz.cpp
  fuzz/records_fuzz.cpp
  fuzz/sanitize_fuzz.cpp
  fuzz/settings_fuzz.cpp
  fuzz/token_fuzz.cpp
  fuzz/url_fuzz.cpp)
