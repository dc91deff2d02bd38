# Gives CURL::libcurl, deps::cjson and deps::websocketpp, the same names on both platforms.
find_package(CURL REQUIRED)

find_path(CJSON_INCLUDE_DIR cjson/cJSON.h REQUIRED)
find_library(CJSON_LIBRARY cjson REQUIRED)
add_library(deps::cjson INTERFACE IMPORTED)
target_include_directories(deps::cjson INTERFACE "${CJSON_INCLUDE_DIR}")
target_link_libraries(deps::cjson INTERFACE "${CJSON_LIBRARY}")

find_path(BOOST_INCLUDE_DIR boost/asio.hpp REQUIRED)
find_path(WEBSOCKETPP_INCLUDE_DIR websocketpp/client.hpp REQUIRED)
add_library(deps::websocketpp INTERFACE IMPORTED)
target_include_directories(deps::websocketpp INTERFACE
    "${BOOST_INCLUDE_DIR}" "${WEBSOCKETPP_INCLUDE_DIR}")

if(WIN32)
    target_compile_definitions(deps::cjson INTERFACE CJSON_HIDE_SYMBOLS)
    target_compile_definitions(deps::websocketpp INTERFACE _WEBSOCKETPP_CPP11_THREAD_)
    target_link_libraries(deps::websocketpp INTERFACE ws2_32 mswsock)
else()
    find_package(Threads REQUIRED)
    find_package(OpenSSL REQUIRED)
endif()
