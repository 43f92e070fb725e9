# CLI11 and nlohmann's JSON, the header-only libraries of the command line.
if(CMAKE_CROSSCOMPILING)
  # CLI11 and nlohmann's JSON are headers alone; the host's copies serve the cross build, seen
  # through directories of their own so that no other host header comes before the target's.
  find_path(tez_cli11_root CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/cli11)
  file(CREATE_LINK ${tez_cli11_root}/CLI ${PROJECT_BINARY_DIR}/cli11/CLI SYMBOLIC)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${PROJECT_BINARY_DIR}/cli11)
  find_path(tez_json_root nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/nlohmann_json)
  file(CREATE_LINK ${tez_json_root}/nlohmann ${PROJECT_BINARY_DIR}/nlohmann_json/nlohmann SYMBOLIC)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE
                             ${PROJECT_BINARY_DIR}/nlohmann_json)
else()
  find_package(CLI11 CONFIG REQUIRED)
  find_package(nlohmann_json 3.10 CONFIG REQUIRED)
endif()
