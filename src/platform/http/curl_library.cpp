// libcurl is loaded on the first transfer, not with the program: with the TLS, Kerberos and
// LDAP libraries it pulls in, loading it costs a launcher a good part of its start, and the
// window needs none of it. The few entry points the transfers use are defined here and forward
// to the library; when it cannot be loaded they fail the way libcurl reports failures.
#define CURL_DISABLE_TYPECHECK  // the type-checking macros would hide the definitions below
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

constexpr const char* kLibrary = "libcurl.so.4";

struct CurlLibrary {
    CURLcode (*global_init)(long) = nullptr;
    CURL* (*easy_init)() = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    CURLcode (*easy_perform)(CURL*) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
    void (*slist_free_all)(curl_slist*) = nullptr;
    CURLSH* (*share_init)() = nullptr;
    CURLSHcode (*share_setopt)(CURLSH*, CURLSHoption, ...) = nullptr;
    CURLSHcode (*share_cleanup)(CURLSH*) = nullptr;
    bool loaded = false;
};

template <class Function>
bool Bind(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Loaded once and kept for the life of the process.
const CurlLibrary& Library() {
    static CurlLibrary curl;
    static std::once_flag once;
    std::call_once(once, [] {
        void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            std::fprintf(stderr, "launcher: cannot load %s: %s\n", kLibrary, dlerror());
            return;
        }
        curl.loaded = Bind(library, "curl_global_init", curl.global_init) &&
                      Bind(library, "curl_easy_init", curl.easy_init) &&
                      Bind(library, "curl_easy_cleanup", curl.easy_cleanup) &&
                      Bind(library, "curl_easy_setopt", curl.easy_setopt) &&
                      Bind(library, "curl_easy_getinfo", curl.easy_getinfo) &&
                      Bind(library, "curl_easy_perform", curl.easy_perform) &&
                      Bind(library, "curl_easy_strerror", curl.easy_strerror) &&
                      Bind(library, "curl_slist_append", curl.slist_append) &&
                      Bind(library, "curl_slist_free_all", curl.slist_free_all) &&
                      Bind(library, "curl_share_init", curl.share_init) &&
                      Bind(library, "curl_share_setopt", curl.share_setopt) &&
                      Bind(library, "curl_share_cleanup", curl.share_cleanup);
        if (!curl.loaded)
            std::fprintf(stderr, "launcher: %s lacks an entry point it needs\n", kLibrary);
    });
    return curl;
}

using AnyFunction = void (*)();

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
    const CurlLibrary& curl = Library();
    return curl.loaded ? curl.global_init(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init() {
    const CurlLibrary& curl = Library();
    return curl.loaded ? curl.easy_init() : nullptr;
}

// Handles exist only when the library is loaded.
void curl_easy_cleanup(CURL* handle) {
    if (handle)
        Library().easy_cleanup(handle);
}

// The option's number tells the type of its argument, as libcurl reads it.
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
    const CurlLibrary& curl = Library();
    if (!curl.loaded || !handle)
        return CURLE_FAILED_INIT;
    std::va_list arguments;
    va_start(arguments, option);
    CURLcode code;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        code = curl.easy_setopt(handle, option, va_arg(arguments, long));
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        code = curl.easy_setopt(handle, option, va_arg(arguments, void*));
    } else if (option < CURLOPTTYPE_OFF_T) {
        code = curl.easy_setopt(handle, option, va_arg(arguments, AnyFunction));
    } else if (option < CURLOPTTYPE_BLOB) {
        code = curl.easy_setopt(handle, option, va_arg(arguments, curl_off_t));
    } else {
        code = curl.easy_setopt(handle, option, va_arg(arguments, void*));
    }
    va_end(arguments);
    return code;
}

// Every kind of information is written through a pointer.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
    const CurlLibrary& curl = Library();
    if (!curl.loaded || !handle)
        return CURLE_FAILED_INIT;
    std::va_list arguments;
    va_start(arguments, info);
    void* out = va_arg(arguments, void*);
    va_end(arguments);
    return curl.easy_getinfo(handle, info, out);
}

CURLcode curl_easy_perform(CURL* handle) {
    const CurlLibrary& curl = Library();
    return curl.loaded && handle ? curl.easy_perform(handle) : CURLE_FAILED_INIT;
}

const char* curl_easy_strerror(CURLcode code) {
    const CurlLibrary& curl = Library();
    return curl.loaded ? curl.easy_strerror(code) : "the HTTP library cannot be loaded";
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
    const CurlLibrary& curl = Library();
    return curl.loaded ? curl.slist_append(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
    if (list)
        Library().slist_free_all(list);
}

CURLSH* curl_share_init() {
    const CurlLibrary& curl = Library();
    return curl.loaded ? curl.share_init() : nullptr;
}

// Only what the transfers share is passed on: the kind of data, an int.
CURLSHcode curl_share_setopt(CURLSH* share, CURLSHoption option, ...) {
    const CurlLibrary& curl = Library();
    if (!curl.loaded || !share)
        return CURLSHE_INVALID;
    if (option != CURLSHOPT_SHARE && option != CURLSHOPT_UNSHARE)
        return CURLSHE_BAD_OPTION;
    std::va_list arguments;
    va_start(arguments, option);
    const int data = va_arg(arguments, int);
    va_end(arguments);
    return curl.share_setopt(share, option, data);
}

CURLSHcode curl_share_cleanup(CURLSH* share) {
    return share ? Library().share_cleanup(share) : CURLSHE_INVALID;
}

}  // extern "C"
