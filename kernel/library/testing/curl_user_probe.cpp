// A module that links libcurl-gnutls itself, for the test of the curl
// stand-in (curl_on_demand_test.cpp): it calls functions of curl that the XML
// parser library never calls, among them ones with variable argument lists of
// integers, texts and floating-point numbers.
#include <cstdio>
#include <cstring>

#define QEV_EXPORT __attribute__((visibility("default")))

// curl's own declarations; the probe does not need its headers.
extern "C" {
char* curl_version();
char* curl_maprintf(const char* format, ...);
char* curl_easy_escape(void* handle, const char* text, int length);
void curl_free(void* pointer);
int curl_strequal(const char* first, const char* second);
}

// Writes what the calls gave into the buffer: the version text's first word,
// a formatted text, an escaped text and a comparison, separated by "|".
extern "C" QEV_EXPORT void ProbeCurlCalls(char* buffer, std::size_t size)
{
    const char* version = curl_version();
    char* formatted = curl_maprintf("%s %d %.2f %ld %c", "formatted", 7, 2.5, 1234567890123L, 'z');
    char* escaped = curl_easy_escape(nullptr, "a b&c", 0);
    const int equal = curl_strequal("Content-Type", "content-type");
    char word[32] = {};
    if (version)
        std::sscanf(version, "%31s", word);
    std::snprintf(buffer, size, "%s|%s|%s|%d", word, formatted ? formatted : "(null)", escaped ? escaped : "(null)",
                  equal);
    curl_free(formatted);
    curl_free(escaped);
}
