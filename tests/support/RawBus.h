#pragma once

#include "foundation/DistributedNotificationMessage.h"
#include "foundation/Id.h"
#include "foundation/String.h"

#include <sys/types.h>
#include <systemd/sd-bus.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

// A connection of the test's own, to act as another program of the session
// would (any program of the user may post there and take names) and to know
// that a program has taken in what came before.
class RawBus {
public:
    explicit RawBus(const std::string& address)
    {
        if (sd_bus_new(&bus_) < 0 || sd_bus_set_address(bus_, address.c_str()) < 0 ||
            sd_bus_set_bus_client(bus_, 1) < 0 || sd_bus_start(bus_) < 0)
            bus_ = sd_bus_flush_close_unref(bus_);
    }
    ~RawBus() { sd_bus_flush_close_unref(bus_); }
    RawBus(const RawBus&) = delete;
    RawBus& operator=(const RawBus&) = delete;
    bool ok() const { return bus_ != nullptr; }

    // Such as ":1.7".
    std::string uniqueName() const
    {
        const char* name = nullptr;
        return bus_ && sd_bus_get_unique_name(bus_, &name) >= 0 ? name : "";
    }

    // The name that announces an identifier (escaped as one element of a
    // bus name, such as "com_2ekestrova_2eKestrova") for a connection, as
    // the programs of the session take it.
    static std::string announcement(const std::string& escapedIdentifier, const std::string& connection)
    {
        std::string element = "c" + connection.substr(1);
        std::replace(element.begin(), element.end(), '.', '_');
        return "org.kestrova.Application." + escapedIdentifier + "." + element;
    }

    // A distributed notification, as the programs of the session post them.
    bool post(const String& name, const Id& object)
    {
        sd_bus_message* message = nullptr;
        std::string error;
        bool sent = sd_bus_message_new_signal(bus_, &message, DistributedNotificationMessage::path,
                                              DistributedNotificationMessage::interface,
                                              DistributedNotificationMessage::member) >= 0 &&
                    DistributedNotificationMessage::append(message, {.name = name, .object = object}, error) &&
                    sd_bus_send(bus_, message, nullptr) >= 0;
        sd_bus_message_unref(message);
        return sent;
    }
    bool postKillLauncher(const String& object) { return post("killLauncher", Id(object)); }

    // Takes a bus name; the bus's answer: 1 owned, 0 in line, or an error.
    int own(const std::string& name, std::uint64_t flags = 0) { return sd_bus_request_name(bus_, name.c_str(), flags); }
    int release(const std::string& name) { return sd_bus_release_name(bus_, name.c_str()); }

    // Answered by the peer's connection itself once it has read everything
    // this connection sent before.
    bool ping(const std::string& destination)
    {
        sd_bus_error error{};  // as SD_BUS_ERROR_NULL, which is a C compound literal
        int r = sd_bus_call_method(bus_, destination.c_str(), "/", "org.freedesktop.DBus.Peer", "Ping", &error, nullptr,
                                   "");
        sd_bus_error_free(&error);
        return r >= 0;
    }

    // The connection of the process with this pid, such as ":1.7"; empty
    // when it has none.
    std::string connectionOf(pid_t pid)
    {
        char** names = nullptr;
        std::string found;
        if (sd_bus_list_names(bus_, &names, nullptr) < 0)
            return found;
        for (char** n = names; *n; ++n) {
            sd_bus_creds* creds = nullptr;
            pid_t owner = 0;
            if (found.empty() && **n == ':' && sd_bus_get_name_creds(bus_, *n, SD_BUS_CREDS_PID, &creds) >= 0 &&
                sd_bus_creds_get_pid(creds, &owner) >= 0 && owner == pid)
                found = *n;
            sd_bus_creds_unref(creds);
            std::free(*n);
        }
        std::free(names);
        return found;
    }

private:
    sd_bus* bus_ = nullptr;
};
