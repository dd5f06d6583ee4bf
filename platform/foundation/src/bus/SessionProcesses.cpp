#include "foundation/SessionProcesses.h"

#include "bus/Session.h"
#include "foundation/Log.h"
#include "foundation/NSNotification.h"
#include "foundation/NSRunLoop.h"
#include "foundation/ProcessExecutable.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <string>

// Each announcement is a name of its own on the bus:
//
//     org.kestrova.Application.<bundle identifier, escaped>.<connection>
//
// one per bundle identifier and connection, so that two processes with the
// same identifier are both seen, and the bus tells everyone when a process
// takes or loses one (NameOwnerChanged), exit included. Bus names allow only
// [A-Za-z0-9_-] in an element, none starting with a digit, so every other
// byte of the identifier (dots among them) and a leading digit become "_"
// and two hex digits; the connection ":1.42" becomes "c1_42".
//
// Anyone may take a name of that shape, so a name is believed only when it is
// exactly the one made for the identifier and the connection that holds it;
// the process is the one the bus knows behind that connection.

namespace {

const std::string prefix = "org.kestrova.Application";
constexpr std::size_t maximumNameLength = 255;

bool isAsciiAlphanumeric(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The identifier as one element of a bus name.
std::string escaped(const std::string& identifier)
{
    static const char digits[] = "0123456789abcdef";
    std::string name;
    for (std::size_t i = 0; i < identifier.size(); ++i) {
        auto c = static_cast<unsigned char>(identifier[i]);
        if (isAsciiAlphanumeric(c) && !(i == 0 && c >= '0' && c <= '9')) {
            name += static_cast<char>(c);
        } else {
            name += '_';
            name += digits[c >> 4];
            name += digits[c & 15];
        }
    }
    return name;
}

std::optional<std::string> busName(const String& bundleIdentifier, const std::string& uniqueName)
{
    std::string identifier = bundleIdentifier.utf8();
    if (identifier.empty() || uniqueName.size() < 2)
        return std::nullopt;
    std::string name = prefix + "." + escaped(identifier) + ".c";
    for (char c : uniqueName.substr(1))
        name += c == '.' ? '_' : c;
    if (name.size() > maximumNameLength)
        return std::nullopt;
    return name;
}

// One name per identifier and purpose, such as the one held by whoever is
// starting that program.
std::optional<std::string> sharedName(const std::string& purpose, const String& bundleIdentifier)
{
    std::string identifier = bundleIdentifier.utf8();
    if (identifier.empty())
        return std::nullopt;
    std::string name = "org.kestrova." + purpose + "." + escaped(identifier);
    if (name.size() > maximumNameLength)
        return std::nullopt;
    return name;
}

std::optional<std::string> launchName(const String& bundleIdentifier)
{
    return sharedName("Launching", bundleIdentifier);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The bundle identifier a name announces; nothing for names of another shape.
std::optional<String> bundleIdentifierOf(const std::string& name)
{
    if (name.size() <= prefix.size() + 1 || name.compare(0, prefix.size() + 1, prefix + ".") != 0)
        return std::nullopt;
    std::string rest = name.substr(prefix.size() + 1);
    std::size_t dot = rest.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return std::nullopt;
    std::string identifier;
    for (std::size_t i = 0; i < dot; ++i) {
        if (rest[i] != '_') {
            identifier += rest[i];
            continue;
        }
        if (i + 2 >= dot || hexValue(rest[i + 1]) < 0 || hexValue(rest[i + 2]) < 0)
            return std::nullopt;
        identifier += static_cast<char>(hexValue(rest[i + 1]) * 16 + hexValue(rest[i + 2]));
        i += 2;
    }
    return String(identifier);
}

// Connections are numbered as they come onto the bus: ":1.42" is the 42nd.
std::uint64_t serialOf(const std::string& uniqueName)
{
    std::size_t dot = uniqueName.rfind('.');
    if (dot == std::string::npos)
        return std::numeric_limits<std::uint64_t>::max();
    std::uint64_t serial = 0;
    for (char c : uniqueName.substr(dot + 1)) {
        if (c < '0' || c > '9')
            return std::numeric_limits<std::uint64_t>::max();
        serial = serial * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return serial;
}

// With the bus locked: who holds a name (a unique name is its own
// connection), as the bus knows it, and what program it runs.
struct Holder {
    std::string connection;
    pid_t processIdentifier = 0;
    // The application it is (ProcessExecutable); empty for any other program.
    String application;
    std::string executable;

    std::string description() const
    {
        return connection + " (pid " + std::to_string(processIdentifier) + ", " +
               (executable.empty() ? std::string("running an unknown program") : executable) + ")";
    }
};

// Nothing when no one holds it, or its holder is gone already.
std::optional<Holder> holderOf(sd_bus* bus, const std::string& name)
{
    // A unique name is its connection's own: only the pid is asked for.
    bool unique = name.starts_with(':');
    std::uint64_t wanted = unique ? SD_BUS_CREDS_PID : SD_BUS_CREDS_PID | SD_BUS_CREDS_UNIQUE_NAME;
    sd_bus_creds* creds = nullptr;
    if (sd_bus_get_name_creds(bus, name.c_str(), wanted, &creds) < 0)
        return std::nullopt;
    const char* connection = name.c_str();
    pid_t pid = 0;
    std::optional<Holder> holder;
    if ((unique || sd_bus_creds_get_unique_name(creds, &connection) >= 0) && sd_bus_creds_get_pid(creds, &pid) >= 0) {
        holder = Holder{.connection = connection, .processIdentifier = pid, .application = {}, .executable = {}};
        if (auto executable = ProcessExecutable::of(pid)) {
            holder->application = executable->bundleIdentifier();
            holder->executable = executable->path();
        }
    }
    sd_bus_creds_unref(creds);
    return holder;
}

struct Known {
    std::string name;
    std::string connection;
    std::uint64_t serial = 0;
    SessionProcess process;
};

struct Watcher {
    std::shared_ptr<NSRunLoop> runLoop;
    std::shared_ptr<SessionProcesses::Observer> observer;
    std::shared_ptr<std::atomic<bool>> alive;
};

struct Change {
    SessionProcess process;
    bool arrived;
};

class Registry {
public:
    static Registry& shared()
    {
        static auto* registry = new Registry();
        return *registry;
    }

    void arrived(std::string name, std::string connection, SessionProcess process)
    {
        std::uint64_t serial = serialOf(connection);
        {
            std::lock_guard lock(mutex_);
            if (std::any_of(known_.begin(), known_.end(), [&](const Known& k) { return k.name == name; }))
                return;
            auto at = std::upper_bound(known_.begin(), known_.end(), serial,
                                       [](std::uint64_t s, const Known& k) { return s < k.serial; });
            known_.insert(at, Known{.name = std::move(name),
                                    .connection = std::move(connection),
                                    .serial = serial,
                                    .process = process});
        }
        tell({{process, true}});
    }

    bool knows(const std::string& name) const
    {
        std::lock_guard lock(mutex_);
        return std::any_of(known_.begin(), known_.end(), [&](const Known& k) { return k.name == name; });
    }

    // What the connection announced, as far as it is known.
    NSNotificationSender sender(const std::string& connection) const
    {
        NSNotificationSender sender{.connection = connection, .processIdentifier = 0, .applications = {}};
        std::lock_guard lock(mutex_);
        for (const Known& k : known_) {
            if (k.connection != connection)
                continue;
            sender.processIdentifier = k.process.processIdentifier;
            if (k.process.isApplication)
                sender.applications.push_back(k.process.bundleIdentifier);
        }
        return sender;
    }

    void departed(const std::string& name)
    {
        std::optional<SessionProcess> gone;
        {
            std::lock_guard lock(mutex_);
            auto it = std::find_if(known_.begin(), known_.end(), [&](const Known& k) { return k.name == name; });
            if (it == known_.end())
                return;
            gone = it->process;
            known_.erase(it);
        }
        tell({{*gone, false}});
    }

    void forgetAll()
    {
        std::vector<Change> changes;
        {
            std::lock_guard lock(mutex_);
            for (const Known& k : known_)
                changes.push_back({k.process, false});
            known_.clear();
        }
        tell(changes);
    }

    std::vector<SessionProcess> list(const std::optional<String>& bundleIdentifier) const
    {
        std::vector<SessionProcess> result;
        std::lock_guard lock(mutex_);
        for (const Known& k : known_) {
            if (!bundleIdentifier || k.process.bundleIdentifier == *bundleIdentifier)
                result.push_back(k.process);
        }
        return result;
    }

    std::uint64_t add(Watcher watcher)
    {
        std::lock_guard lock(mutex_);
        std::uint64_t id = nextWatcher_++;
        watchers_.emplace_back(id, std::move(watcher));
        return id;
    }

    void remove(std::uint64_t id)
    {
        std::lock_guard lock(mutex_);
        std::erase_if(watchers_, [&](const auto& entry) {
            if (entry.first != id)
                return false;
            *entry.second.alive = false;
            return true;
        });
    }

private:
    void tell(const std::vector<Change>& changes)
    {
        if (changes.empty())
            return;
        std::vector<Watcher> watchers;
        {
            std::lock_guard lock(mutex_);
            for (const auto& entry : watchers_)
                watchers.push_back(entry.second);
        }
        for (const Watcher& watcher : watchers) {
            watcher.runLoop->performBlock([watcher, changes] {
                for (const Change& change : changes) {
                    if (!*watcher.alive)
                        return;
                    (*watcher.observer)(change.process, change.arrived);
                }
            });
        }
    }

    mutable std::mutex mutex_;
    std::vector<Known> known_;
    std::vector<std::pair<std::uint64_t, Watcher>> watchers_;
    std::uint64_t nextWatcher_ = 1;
};

// With the bus locked: an announcement becomes known when the bus bears it
// out. A name that isn't the one made for its identifier and the connection
// holding it (another connection's, one that no connection has, an escape
// spelt another way) is a stranger's, and passed over. `holder`, when the
// caller has asked already, is the owner's.
void admit(sd_bus* bus, const std::string& name, const String& identifier, const std::string& owner,
           std::optional<Holder> holder = std::nullopt)
{
    if (busName(identifier, owner) != name) {
        Log::debug("Passed over the name %s on the session bus: it is held by %s, not by the connection it names",
                   name.c_str(), owner.c_str());
        return;
    }
    if (!holder)
        holder = holderOf(bus, owner);
    if (!holder)
        return;
    bool application = holder->application == identifier;
    if (!application)
        Log::debug("%s (pid %d) announces %s but does not run its bundle's executable", owner.c_str(),
                   static_cast<int>(holder->processIdentifier), identifier.utf8().c_str());
    Registry::shared().arrived(
        name, owner,
        {.bundleIdentifier = identifier, .processIdentifier = holder->processIdentifier, .isApplication = application});
}

// On the serving thread, with the bus locked. What our own connection
// (`self`) announces is known as it is announced and withdrawn: its notices
// come round later, and would tell of a moment gone by (a withdrawn
// announcement as if made again, or one made again as if withdrawn).
void nameOwnerChanged(sd_bus* bus, sd_bus_message* message, const std::string& self)
{
    const char* name = nullptr;
    const char* oldOwner = nullptr;
    const char* newOwner = nullptr;
    if (sd_bus_message_read(message, "sss", &name, &oldOwner, &newOwner) < 0)
        return;
    auto identifier = bundleIdentifierOf(name);
    if (!identifier)
        return;
    if (*oldOwner && self != oldOwner)
        Registry::shared().departed(name);
    if (*newOwner && self != newOwner)
        admit(bus, name, *identifier, newOwner);
}

// With the bus locked: whoever announced before we came, or whose notice
// hasn't come round yet.
void listAnnounced(sd_bus* bus)
{
    char** names = nullptr;
    if (sd_bus_list_names(bus, &names, nullptr) < 0 || !names)
        return;
    for (char** n = names; *n; ++n) {
        std::string name = *n;
        std::free(*n);
        auto identifier = bundleIdentifierOf(name);
        if (!identifier || Registry::shared().knows(name))
            continue;
        if (auto holder = holderOf(bus, name))
            admit(bus, name, *identifier, holder->connection, holder);
    }
    std::free(names);
}

}  // namespace

class SessionProcesses::Observation {
public:
    explicit Observation(std::uint64_t id)
        : id_(id)
    {
    }
    ~Observation() { Registry::shared().remove(id_); }
    Observation(const Observation&) = delete;
    Observation& operator=(const Observation&) = delete;

private:
    std::uint64_t id_;
};

namespace bus {

void attachProcesses(const std::shared_ptr<BusConnection>& connection)
{
    std::string error;
    std::string rule = "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
                       "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0namespace='" +
                       prefix + "'";
    // Watching first, then listing: whoever comes in between is seen twice,
    // and kept once.
    auto follow = [self = connection->uniqueName()](sd_bus* bus, sd_bus_message* message) {
        nameOwnerChanged(bus, message, self);
    };
    if (!connection->addMatch(rule, follow, error)) {
        Log::error("Cannot follow the programs of the session: %s", error.c_str());
        return;
    }
    connection->withBus([](sd_bus* bus) {
        if (bus)
            listAnnounced(bus);
    });
}

void detachProcesses()
{
    Registry::shared().forgetAll();
}

NSNotificationSender senderOf(const std::string& connection)
{
    return Registry::shared().sender(connection);
}

}  // namespace bus

bool SessionProcesses::announce(const String& bundleIdentifier)
{
    auto connection = bus::currentConnection();
    if (!connection)
        return false;
    auto name = busName(bundleIdentifier, connection->uniqueName());
    if (!name) {
        Log::error("Cannot announce the bundle identifier \"%s\" on the session bus: it is empty or too long",
                   bundleIdentifier.utf8().c_str());
        return false;
    }
    return connection->withBus([&](sd_bus* bus) {
        if (!bus)
            return false;
        int r = sd_bus_request_name(bus, name->c_str(), 0);
        auto self = r >= 0 ? holderOf(bus, connection->uniqueName()) : std::nullopt;
        if (!self) {
            Log::error("Cannot announce the bundle identifier \"%s\" on the session bus: %s",
                       bundleIdentifier.utf8().c_str(), std::strerror(r < 0 ? -r : ESRCH));
            return false;
        }
        // Known at once here, not only when the bus's notice comes round.
        Registry::shared().arrived(*name, connection->uniqueName(),
                                   {.bundleIdentifier = bundleIdentifier,
                                    .processIdentifier = self->processIdentifier,
                                    .isApplication = self->application == bundleIdentifier});
        return true;
    });
}

void SessionProcesses::withdraw(const String& bundleIdentifier)
{
    auto connection = bus::currentConnection();
    if (!connection)
        return;
    auto name = busName(bundleIdentifier, connection->uniqueName());
    if (!name)
        return;
    connection->withBus([&](sd_bus* bus) {
        if (bus)
            sd_bus_release_name(bus, name->c_str());
    });
    Registry::shared().departed(*name);
}

bool SessionProcesses::claimLaunch(const String& bundleIdentifier)
{
    auto connection = bus::currentConnection();
    auto name = launchName(bundleIdentifier);
    if (!connection || !name)
        return true;
    return connection->withBus([&](sd_bus* bus) {
        if (!bus)
            return true;
        // Not queued: a claim someone else holds is refused at once.
        int r = sd_bus_request_name(bus, name->c_str(), 0);
        if (r >= 0)
            return true;
        if (r != -EEXIST) {
            Log::error("Cannot claim the start of \"%s\" on the session bus: %s", bundleIdentifier.utf8().c_str(),
                       std::strerror(-r));
            return true;
        }
        // Only an application that opens it is on its way to starting it.
        auto holder = holderOf(bus, *name);
        if (!holder)
            return true;
        if (!holder->application.empty())
            return false;
        Log::info("The start of %s is claimed by %s, which is no application: this process starts it",
                  bundleIdentifier.utf8().c_str(), holder->description().c_str());
        return true;
    });
}

void SessionProcesses::releaseLaunch(const String& bundleIdentifier)
{
    auto connection = bus::currentConnection();
    auto name = launchName(bundleIdentifier);
    if (!connection || !name)
        return;
    connection->withBus([&](sd_bus* bus) {
        if (bus)
            sd_bus_release_name(bus, name->c_str());
    });
}

bool SessionProcesses::claimInstance(const String& bundleIdentifier, bool standIn, std::function<void()> replaced)
{
    auto connection = bus::currentConnection();
    auto name = sharedName("Instance", bundleIdentifier);
    if (!connection || !name)
        return true;
    std::string self = connection->uniqueName();
    if (standIn && replaced) {
        // Listening before claiming: a take-over right after the claim is
        // heard too. The bus tells the stand-in alone that it lost the name.
        std::string rule = "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
                           "interface='org.freedesktop.DBus',member='NameLost',arg0='" +
                           *name + "'";
        auto runLoop = std::static_pointer_cast<NSRunLoop>(NSRunLoop::currentRunLoop().shared_from_this());
        auto once = std::make_shared<std::atomic<bool>>(false);
        auto told = std::make_shared<std::function<void()>>(std::move(replaced));
        std::string error;
        if (!connection->addMatch(
                rule,
                [runLoop, once, told, name = *name, bundleIdentifier, self](sd_bus* bus, sd_bus_message*) {
                    // Only another start of the application takes over; a
                    // program that took the name is passed over, and the
                    // stand-in, in line behind it, stays.
                    auto holder = holderOf(bus, name);
                    if (holder && holder->connection == self)
                        return;
                    if (!holder || holder->application != bundleIdentifier) {
                        Log::info("The instance of %s was taken by %s, which is no start of it: this one stays",
                                  bundleIdentifier.utf8().c_str(),
                                  holder ? holder->description().c_str() : "a program that left at once");
                        return;
                    }
                    if (!once->exchange(true))
                        runLoop->performBlock([told] { (*told)(); });
                },
                error))
            Log::error("Cannot follow the instance of \"%s\" on the session bus: %s", bundleIdentifier.utf8().c_str(),
                       error.c_str());
    }
    return connection->withBus([&](sd_bus* bus) {
        if (!bus)
            return true;
        // In line when the claim is held: a stand-in that goes on past a
        // program squatting on it takes the claim when that program leaves.
        std::uint64_t flags =
            SD_BUS_NAME_QUEUE | (standIn ? SD_BUS_NAME_ALLOW_REPLACEMENT : SD_BUS_NAME_REPLACE_EXISTING);
        int r = sd_bus_request_name(bus, name->c_str(), flags);
        if (r > 0 || r == -EALREADY)
            return true;
        if (r < 0 && r != -EEXIST) {
            Log::error("Cannot claim the instance of \"%s\" on the session bus: %s", bundleIdentifier.utf8().c_str(),
                       std::strerror(-r));
            return true;
        }
        // Any start but a stand-in runs, in line for the claim.
        if (!standIn)
            return true;
        // Held by another: a start of the application is the instance, and
        // the stand-in gives way; anything else is passed over.
        auto holder = holderOf(bus, *name);
        if (!holder || holder->connection == self)
            return true;
        if (holder->application == bundleIdentifier)
            return false;
        Log::info("The instance of %s is claimed by %s, which is no start of it: this start goes on",
                  bundleIdentifier.utf8().c_str(), holder->description().c_str());
        return true;
    });
}

void SessionProcesses::refresh()
{
    auto connection = bus::currentConnection();
    if (!connection)
        return;
    connection->withBus([](sd_bus* bus) {
        if (bus)
            listAnnounced(bus);
    });
}

std::vector<SessionProcess> SessionProcesses::list()
{
    return Registry::shared().list(std::nullopt);
}

std::vector<SessionProcess> SessionProcesses::list(const String& bundleIdentifier)
{
    return Registry::shared().list(bundleIdentifier);
}

std::shared_ptr<SessionProcesses::Observation> SessionProcesses::observe(Observer observer)
{
    Watcher watcher{.runLoop = std::static_pointer_cast<NSRunLoop>(NSRunLoop::currentRunLoop().shared_from_this()),
                    .observer = std::make_shared<Observer>(std::move(observer)),
                    .alive = std::make_shared<std::atomic<bool>>(true)};
    return std::make_shared<Observation>(Registry::shared().add(std::move(watcher)));
}
