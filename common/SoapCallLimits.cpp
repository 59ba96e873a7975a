#include "common/SoapCallLimits.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <new>

namespace {

using Clock = std::chrono::steady_clock;

const char kPluginId[] = "velk-call-limits";

// Per-context state, kept as a runtime plug-in so that it lives and dies with the context. The
// runtime's own waits restart their time-out at every wait, and a parser that met a time-out may
// read again, so a stalled answer could take twice the time-out and a dripping one forever. Here
// each wait is bounded by its own time-out and by the call's deadline (the transfer time-out),
// and after one wait has timed out no later wait of the call waits at all.
struct CallLimits {
    bool hasDeadline = false;
    bool timedOut = false;
    Clock::time_point deadline{};
    SOAP_SOCKET (*open)(struct soap*, const char*, const char*, int) = nullptr;
    size_t (*recv)(struct soap*, char*, size_t) = nullptr;
    int (*send)(struct soap*, const char*, size_t) = nullptr;
};

CallLimits* LimitsOf(struct soap* soap) {
    return static_cast<CallLimits*>(soap_lookup_plugin(soap, kPluginId));
}

// The runtime's time-out values: seconds when positive, microseconds when negative, 0 none.
std::chrono::milliseconds Span(int value) {
    if (value > 0) return std::chrono::seconds(value);
    return std::chrono::milliseconds(-static_cast<long long>(value) / 1000);
}

// Every call opens its own connection: the call's time starts here.
SOAP_SOCKET OpenWithDeadline(struct soap* soap, const char* endpoint, const char* host, int port) {
    CallLimits* limits = LimitsOf(soap);
    if (!limits) return SOAP_INVALID_SOCKET;
    limits->timedOut = false;
    limits->hasDeadline = soap->transfer_timeout != 0;
    limits->deadline = Clock::now() + Span(soap->transfer_timeout);
    return limits->open(soap, endpoint, host, port);
}

// Milliseconds this wait may take (-1: no bound); 0 when the call has no time left.
int MillisecondsLeft(struct soap* soap, const CallLimits& limits, short events) {
    if (limits.timedOut) return 0;
    const int waitLimit = events == POLLIN ? soap->recv_timeout : soap->send_timeout;
    long long left = -1;
    if (waitLimit != 0) left = Span(waitLimit).count();
    if (limits.hasDeadline) {
        long long toDeadline =
            std::chrono::duration_cast<std::chrono::milliseconds>(limits.deadline - Clock::now()).count();
        if (toDeadline < 0) toDeadline = 0;
        if (left < 0 || toDeadline < left) left = toDeadline;
    }
    if (left > 24LL * 3600 * 1000) left = 24LL * 3600 * 1000;
    return static_cast<int>(left);
}

// Waits for the socket within the limits. False on time-out or error (errnum set: 0 for a
// time-out, as the runtime itself reports one).
bool WaitFor(struct soap* soap, CallLimits& limits, short events) {
    for (;;) {
        int left = MillisecondsLeft(soap, limits, events);
        if (left == 0) {
            limits.timedOut = true;
            soap->errnum = 0;
            return false;
        }
        pollfd entry{soap->socket, events, 0};
        int ready = poll(&entry, 1, left);
        if (ready > 0) return true;
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) limits.timedOut = true;
        soap->errnum = ready < 0 ? errno : 0;
        return false;
    }
}

size_t ReceiveWithDeadline(struct soap* soap, char* buffer, size_t size) {
    CallLimits* limits = LimitsOf(soap);
    if (!limits) return 0;
    if (soap->is || !soap_valid_socket(soap->socket)) return limits->recv(soap, buffer, size);
    while (WaitFor(soap, *limits, POLLIN)) {
        ssize_t n = ::recv(soap->socket, buffer, size, soap->socket_flags | MSG_DONTWAIT);
        if (n >= 0) return static_cast<size_t>(n);
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            soap->errnum = errno;
            return 0;
        }
    }
    return 0;
}

int SendWithDeadline(struct soap* soap, const char* data, size_t size) {
    CallLimits* limits = LimitsOf(soap);
    if (!limits) return SOAP_EOF;
    if (soap->os || !soap_valid_socket(soap->socket)) return limits->send(soap, data, size);
    while (size > 0) {
        if (!WaitFor(soap, *limits, POLLOUT)) return SOAP_EOF;
        ssize_t n = ::send(soap->socket, data, size, soap->socket_flags | MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) {
            data += n;
            size -= static_cast<size_t>(n);
        } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            soap->errnum = errno;
            return SOAP_EOF;
        }
    }
    return SOAP_OK;
}

void DeleteLimits(struct soap*, struct soap_plugin* plugin) {
    delete static_cast<CallLimits*>(plugin->data);
    plugin->data = nullptr;
}

int CreateLimits(struct soap* soap, struct soap_plugin* plugin, void*) {
    auto* limits = new (std::nothrow) CallLimits;
    if (!limits) return SOAP_EOM;
    limits->open = soap->fopen;
    limits->recv = soap->frecv;
    limits->send = soap->fsend;
    plugin->id = kPluginId;
    plugin->data = limits;
    plugin->fcopy = nullptr;
    plugin->fdelete = DeleteLimits;
    soap->fopen = OpenWithDeadline;
    soap->frecv = ReceiveWithDeadline;
    soap->fsend = SendWithDeadline;
    return SOAP_OK;
}

}  // namespace

bool SetSoapCallLimits(struct soap* soap, int timeoutSeconds) {
    if (!soap) return false;
    CallLimits* limits = LimitsOf(soap);
    if (!limits) {
        if (soap_register_plugin(soap, CreateLimits) != SOAP_OK) return false;
        limits = LimitsOf(soap);
        if (!limits) return false;
    }
    soap->connect_timeout = timeoutSeconds;
    soap->send_timeout = timeoutSeconds;
    soap->recv_timeout = timeoutSeconds;
    soap->transfer_timeout = timeoutSeconds;
    soap->socket_flags = MSG_NOSIGNAL;
    return true;
}

void SetSoapAnswerLimits(struct soap* soap, std::size_t maxAnswerBytes, long maxTextBytes) {
    if (!soap) return;
    soap->recv_maxlength = maxAnswerBytes;
    soap->maxlength = maxTextBytes;
}
