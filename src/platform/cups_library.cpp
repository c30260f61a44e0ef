// The CUPS client library, loaded when the program first asks the print service something rather
// than with the program: libcups brings about twenty libraries of its own (TLS, Kerberos, DNS-SD),
// whose loading would otherwise come before the window's first paint.
//
// Each function of the library this program and its tests call is defined here with CUPS's own
// declaration (so a changed signature fails to compile) and forwards to the library's function,
// found once on first use. The library is opened once for the process (dlopen keeps one copy,
// shared with Qt's print support, which loads it too). A library or function that cannot be found
// ends the program with a message naming it, as the dynamic loader would have at start.

#ifdef TALLIVERO_HAVE_CUPS

#include <cups/cups.h>

#include <QtGlobal>

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

namespace
{

// The library's handle; opened on the first call, by whichever thread makes it.
void* biblioteca()
{
    static void* const abierta = [] {
        void* h = dlopen("libcups.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (!h)
            qFatal("The CUPS client library (libcups.so.2) could not be loaded: %s", dlerror());
        return h;
    }();
    return abierta;
}

void* simbolo(const char* nombre)
{
    void* f = dlsym(biblioteca(), nombre);
    if (!f)
        qFatal("The CUPS client library has no function %s", nombre);
    return f;
}

// The library's function of this name and type.
template<typename F> F* funcion(const char* nombre)
{
    return reinterpret_cast<F*>(simbolo(nombre));
}

template<typename F> struct Retorno;
template<typename R, typename... A> struct Retorno<R(A...)> {
    using tipo = R;
};

} // namespace

// Forwards `name` with the parameters `params` (declared as CUPS declares them) and the
// arguments `args`.
#define TALLIVERO_CUPS(name, params, args)                                                         \
    Retorno<decltype(::name)>::tipo name params                                                    \
    {                                                                                              \
        static const auto f = funcion<decltype(::name)>(#name);                                    \
        return f args;                                                                             \
    }

extern "C" {

TALLIVERO_CUPS(cupsAddOption,
    (const char* name, const char* value, int num_options, cups_option_t** options),
    (name, value, num_options, options))
TALLIVERO_CUPS(cupsCancelJob2, (http_t * http, const char* name, int job_id, int purge),
    (http, name, job_id, purge))
TALLIVERO_CUPS(cupsCreateJob,
    (http_t * http, const char* name, const char* title, int num_options, cups_option_t* options),
    (http, name, title, num_options, options))
TALLIVERO_CUPS(cupsCopyDestInfo, (http_t * http, cups_dest_t* dest), (http, dest))
TALLIVERO_CUPS(
    cupsDoRequest, (http_t * http, ipp_t* request, const char* resource), (http, request, resource))
TALLIVERO_CUPS(cupsEncodeOptions2,
    (ipp_t * ipp, int num_options, cups_option_t* options, ipp_tag_t group_tag),
    (ipp, num_options, options, group_tag))
TALLIVERO_CUPS(cupsEncryption, (void), ())
TALLIVERO_CUPS(cupsFindDestDefault,
    (http_t * http, cups_dest_t* dest, cups_dinfo_t* dinfo, const char* option),
    (http, dest, dinfo, option))
TALLIVERO_CUPS(cupsFindDestSupported,
    (http_t * http, cups_dest_t* dest, cups_dinfo_t* dinfo, const char* option),
    (http, dest, dinfo, option))
TALLIVERO_CUPS(cupsFinishDocument, (http_t * http, const char* name), (http, name))
TALLIVERO_CUPS(cupsFreeDestInfo, (cups_dinfo_t * dinfo), (dinfo))
TALLIVERO_CUPS(cupsFreeDests, (int num_dests, cups_dest_t* dests), (num_dests, dests))
TALLIVERO_CUPS(cupsFreeJobs, (int num_jobs, cups_job_t* jobs), (num_jobs, jobs))
TALLIVERO_CUPS(cupsFreeOptions, (int num_options, cups_option_t* options), (num_options, options))
TALLIVERO_CUPS(cupsGetFd, (http_t * http, const char* resource, int fd), (http, resource, fd))
TALLIVERO_CUPS(cupsGetJobs2,
    (http_t * http, cups_job_t** jobs, const char* name, int myjobs, int whichjobs),
    (http, jobs, name, myjobs, whichjobs))
TALLIVERO_CUPS(cupsGetNamedDest, (http_t * http, const char* name, const char* instance),
    (http, name, instance))
TALLIVERO_CUPS(cupsLastError, (void), ())
TALLIVERO_CUPS(cupsLastErrorString, (void), ())
TALLIVERO_CUPS(cupsLocalizeDestValue,
    (http_t * http, cups_dest_t* dest, cups_dinfo_t* info, const char* option, const char* value),
    (http, dest, info, option, value))
TALLIVERO_CUPS(cupsServer, (void), ())
TALLIVERO_CUPS(cupsStartDocument,
    (http_t * http, const char* name, int job_id, const char* docname, const char* format,
        int last_document),
    (http, name, job_id, docname, format, last_document))
TALLIVERO_CUPS(cupsUser, (void), ())
TALLIVERO_CUPS(cupsWriteRequestData, (http_t * http, const char* buffer, size_t length),
    (http, buffer, length))
TALLIVERO_CUPS(httpAssembleURI,
    (http_uri_coding_t encoding, char* uri, int urilen, const char* scheme, const char* username,
        const char* host, int port, const char* resource),
    (encoding, uri, urilen, scheme, username, host, port, resource))
TALLIVERO_CUPS(httpClose, (http_t * http), (http))
TALLIVERO_CUPS(httpConnect2,
    (const char* host, int port, http_addrlist_t* addrlist, int family,
        http_encryption_t encryption, int blocking, int msec, int* cancel),
    (host, port, addrlist, family, encryption, blocking, msec, cancel))
TALLIVERO_CUPS(httpSetTimeout,
    (http_t * http, double timeout, http_timeout_cb_t cb, void* user_data),
    (http, timeout, cb, user_data))
TALLIVERO_CUPS(ippAddInteger,
    (ipp_t * ipp, ipp_tag_t group, ipp_tag_t value_tag, const char* name, int value),
    (ipp, group, value_tag, name, value))
TALLIVERO_CUPS(ippAddString,
    (ipp_t * ipp, ipp_tag_t group, ipp_tag_t value_tag, const char* name, const char* language,
        const char* value),
    (ipp, group, value_tag, name, language, value))
TALLIVERO_CUPS(ippAddStrings,
    (ipp_t * ipp, ipp_tag_t group, ipp_tag_t value_tag, const char* name, int num_values,
        const char* language, const char* const* values),
    (ipp, group, value_tag, name, num_values, language, values))
TALLIVERO_CUPS(ippDelete, (ipp_t * ipp), (ipp))
TALLIVERO_CUPS(
    ippFindAttribute, (ipp_t * ipp, const char* name, ipp_tag_t value_tag), (ipp, name, value_tag))
TALLIVERO_CUPS(ippGetBoolean, (ipp_attribute_t * attr, int element), (attr, element))
TALLIVERO_CUPS(ippGetCollection, (ipp_attribute_t * attr, int element), (attr, element))
TALLIVERO_CUPS(ippGetCount, (ipp_attribute_t * attr), (attr))
TALLIVERO_CUPS(ippGetInteger, (ipp_attribute_t * attr, int element), (attr, element))
TALLIVERO_CUPS(ippGetString, (ipp_attribute_t * attr, int element, const char** language),
    (attr, element, language))
TALLIVERO_CUPS(ippNewRequest, (ipp_op_t op), (op))
TALLIVERO_CUPS(ippPort, (void), ())
TALLIVERO_CUPS(ppdClose, (ppd_file_t * ppd), (ppd))
TALLIVERO_CUPS(pwgMediaForSize, (int width, int length), (width, length))
TALLIVERO_CUPS(ppdFindChoice, (ppd_option_t * o, const char* option), (o, option))
TALLIVERO_CUPS(ppdFindOption, (ppd_file_t * ppd, const char* keyword), (ppd, keyword))
TALLIVERO_CUPS(ppdOpenFile, (const char* filename), (filename))

// The library's own httpAssembleURIf formats the resource so and hands it to httpAssembleURI
// (a C variadic function cannot pass its arguments on).
http_uri_status_t httpAssembleURIf(http_uri_coding_t encoding, char* uri, int urilen,
    const char* scheme, const char* username, const char* host, int port, const char* resourcef,
    ...)
{
    if (!uri || urilen < 1 || !resourcef) {
        if (uri)
            *uri = '\0';
        return HTTP_URI_STATUS_BAD_ARGUMENTS;
    }
    char resource[1024];
    va_list ap;
    va_start(ap, resourcef);
    const int bytes = std::vsnprintf(resource, sizeof resource, resourcef, ap);
    va_end(ap);
    if (bytes < 0 || size_t(bytes) >= sizeof resource) {
        *uri = '\0';
        return HTTP_URI_STATUS_OVERFLOW;
    }
    return httpAssembleURI(encoding, uri, urilen, scheme, username, host, port, resource);
}

} // extern "C"

#pragma GCC diagnostic pop

#endif
