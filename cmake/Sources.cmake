# The sources of the plug-in, listed per library (with the message catalogs
# that are compiled in); tests/sources.cmake lists
# those of the tests, tools/ and bench/ their own. A new file goes into the
# list of its library, in its folder's group. Code for one family of systems
# sits in that family's list: posix (Linux and macOS) or windows.
#
# A library compiles its lists sorted by path (offerkeep_sorted_sources),
# whatever order they are written in here: the sorted order decides which
# files share a batch of the unity build, and so what ends up where in the
# executable.

# offerkeep_source_list(<variable> <folder> <file>...): <variable> names the
# files, given relative to <folder>. Every file of every list, built on this
# system or not, is recorded for the test that finds sources in no list.
function(offerkeep_source_list var dir)
  list(TRANSFORM ARGN PREPEND ${dir}/ OUTPUT_VARIABLE files)
  set(${var} ${files} PARENT_SCOPE)
  set_property(GLOBAL APPEND PROPERTY OFFERKEEP_LISTED_SOURCES ${files})
endfunction()

# offerkeep_sorted_sources(<variable> <file>...): the files, sorted by path.
function(offerkeep_sorted_sources var)
  set(files ${ARGN})
  list(SORT files)
  set(${var} ${files} PARENT_SCOPE)
endfunction()

# Writes the recorded files to <file>, one a line (at the end of the
# configuration, when every list has been read).
function(offerkeep_write_source_lists file)
  get_property(files GLOBAL PROPERTY OFFERKEEP_LISTED_SOURCES)
  list(SORT files)
  list(JOIN files "\n" text)
  file(WRITE ${file} "${text}\n")
endfunction()

set(OFFERKEEP_SRC ${CMAKE_SOURCE_DIR}/src)

# The executable's own files: its entry point, and the start-up arena that
# only the plain (unsanitized) build of POSIX systems links in.
offerkeep_source_list(OFFERKEEP_MAIN_SOURCES ${OFFERKEEP_SRC} main.cpp)
offerkeep_source_list(OFFERKEEP_ARENA_SOURCES ${OFFERKEEP_SRC} allocation_arena.cpp)

# offerkeep_sdk: the host framework.
offerkeep_source_list(OFFERKEEP_SDK_SOURCES ${OFFERKEEP_SRC}/sdk
  common/error.cpp
  common/fill.cpp
  common/memory_reserve.cpp
  common/cli/app.cpp
  common/env/env.cpp
  common/file_helpers/file_helpers.cpp
  common/json/decode.cpp
  common/json/host_json.cpp
  common/json/raw_object.cpp
  common/json/scan.cpp
  common/json/tokenizer.cpp
  common/json/utf8.cpp
  common/output/output.cpp
  common/rest/client.cpp
  common/rest/header.cpp
  common/rest/request.cpp
  common/rest/transport.cpp
  common/rest/url.cpp
  common/strings/from_chars.cpp
  common/strings/strings.cpp

  i18n/i18n.cpp
  i18n/translations.cpp

  platform/paths.cpp
  platform/type_name.cpp
  platform/write_lock.cpp

  plugin/configuration_errors.cpp
  plugin/plugin.cpp
  plugin/plugin_config_store.cpp
  plugin/plugin_context.cpp

  resources/embedded.cpp
  resources/resources.cpp

  skyloft/authentication/basic_auth.cpp
  skyloft/authentication/iam.cpp
  skyloft/authentication/token.cpp
  skyloft/authentication/uaa.cpp
  skyloft/configuration/disk_persistor.cpp
  skyloft/configuration/kept_text.cpp
  skyloft/configuration/config_helpers/config_helpers.cpp
  skyloft/configuration/core_config/cf_config_data.cpp
  skyloft/configuration/core_config/cf_config_repository.cpp
  skyloft/configuration/core_config/config_repository.cpp
  skyloft/configuration/core_config/key_map.cpp
  skyloft/configuration/core_config/sk_config_data.cpp
  skyloft/configuration/core_config/sk_config_repository.cpp
  skyloft/configuration/core_config/token_info.cpp
  skyloft/http/dump.cpp
  skyloft/http/trace_logging_transport.cpp
  skyloft/models/models.cpp
  skyloft/terminal/color.cpp
  skyloft/terminal/prompt.cpp
  skyloft/terminal/table.cpp
  skyloft/terminal/ui.cpp
  skyloft/trace/printer.cpp
  skyloft/trace/sanitize.cpp
  skyloft/trace/visible.cpp)
offerkeep_source_list(OFFERKEEP_SDK_POSIX_SOURCES ${OFFERKEEP_SRC}/sdk
  common/rest/posix/curl_transport.cpp
  common/rest/posix/pre_connect.cpp
  common/rest/posix/trust_store.cpp

  platform/posix/console.cpp
  platform/posix/files.cpp
  platform/posix/process.cpp
  platform/posix/system.cpp)
offerkeep_source_list(OFFERKEEP_SDK_WINDOWS_SOURCES ${OFFERKEEP_SRC}/sdk
  common/rest/windows/tls_probe.cpp
  common/rest/windows/winhttp_transport.cpp

  platform/windows/console.cpp
  platform/windows/files.cpp
  platform/windows/process.cpp
  platform/windows/shared_mutex.cpp
  platform/windows/wide.cpp)

# The framework's message catalogs, compiled into it (cmake/Catalogs.cmake).
offerkeep_source_list(OFFERKEEP_SDK_CATALOGS ${OFFERKEEP_SRC}/sdk/i18n/resources
  de_DE.all.json
  en_US.all.json
  es_ES.all.json
  fr_FR.all.json
  it_IT.all.json
  ja_JP.all.json
  ko_KR.all.json
  pt_BR.all.json
  zh_Hans.all.json
  zh_Hant.all.json)

# offerkeep_plugin: the plug-in's commands over the framework.
offerkeep_source_list(OFFERKEEP_PLUGIN_SOURCES ${OFFERKEEP_SRC}
  catalog_plugin.cpp

  plugin/api/accept_langs.cpp
  plugin/api/bss_info.cpp
  plugin/api/endpoints.cpp
  plugin/api/escape.cpp
  plugin/api/resource_catalog_query.cpp
  plugin/api/resource_catalog_repository.cpp
  plugin/api/service_brokers.cpp
  plugin/api/service_clients.cpp
  plugin/api/service_offerings.cpp
  plugin/api/templates.cpp
  plugin/api/client/client.cpp
  plugin/api/client/paging.cpp
  plugin/api/client/resource_catalog_client.cpp
  plugin/api/client/send.cpp
  plugin/api/client/token.cpp

  plugin/commands/command_table.cpp
  plugin/commands/console_api.cpp
  plugin/commands/deletion.cpp
  plugin/commands/guards.cpp
  plugin/commands/record_values.cpp
  plugin/commands/reload_cf_service.cpp
  plugin/commands/service_broker.cpp
  plugin/commands/service_broker_create.cpp
  plugin/commands/service_broker_delete.cpp
  plugin/commands/service_broker_input.cpp
  plugin/commands/service_broker_update.cpp
  plugin/commands/service_metadata_verify.cpp
  plugin/commands/service_metadata_verify_fetch.cpp
  plugin/commands/service_metadata_verify_print.cpp
  plugin/commands/service_metadata_verify_record.cpp
  plugin/commands/service_metadata_verify_rules.cpp
  plugin/commands/service_offering.cpp
  plugin/commands/service_offering_delete.cpp
  plugin/commands/service_offerings.cpp
  plugin/commands/shown.cpp
  plugin/commands/template_deregister.cpp
  plugin/commands/template_register.cpp
  plugin/commands/template_registry.cpp

  plugin/errors/composed_error.cpp
  plugin/errors/errors.cpp
  plugin/errors/server_error.cpp

  plugin/helpers/fetch_ahead.cpp

  plugin/i18n/i18n.cpp
  plugin/i18n/detection/detection.cpp

  plugin/models/entry.cpp
  plugin/models/service_broker.cpp
  plugin/models/service_broker_params.cpp

  plugin/output/quiet_ui.cpp
  plugin/output/report.cpp

  plugin/resources/resources.cpp

  plugin/ui/tree_table.cpp)

# The plug-in's message catalogs.
offerkeep_source_list(OFFERKEEP_PLUGIN_CATALOGS ${OFFERKEEP_SRC}/plugin/i18n/resources
  de_DE.all.json
  en_US.all.json
  es_ES.all.json
  fr_FR.all.json
  it_IT.all.json
  ja_JA.all.json
  ko_KR.all.json
  pt_BR.all.json
  zh_Hans.all.json
  zh_Hant.all.json)
