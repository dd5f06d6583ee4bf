#include "foundation/NSUserDefaults.h"

#include "FileContents.h"
#include "PropertyListCheck.h"
#include "foundation/AtomicFile.h"
#include "foundation/Log.h"
#include "foundation/NSBundle.h"
#include "foundation/NSPathUtilities.h"
#include "foundation/PropertyList.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string parentFolder(const std::string& path)
{
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string fileName(const std::string& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool makeFolders(const std::string& folder)
{
    if (folder.empty())
        return false;
    struct stat info { };
    if (::stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    if (folder != "/" && !makeFolders(parentFolder(folder)))
        return false;
    return ::mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST;
}

// Holds an exclusive lock on the preferences folder while one instance reads,
// merges and replaces a domain's file, so two instances never interleave.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder)
    {
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ >= 0) {
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~FolderLock()
    {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_UN);
            ::close(fd_);
        }
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// "<path>.corrupt-<UTC timestamp>", with a counter when that name is taken.
std::string asideName(const std::string& path)
{
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    std::string base = path + ".corrupt-" + stamp;
    std::string name = base;
    struct stat info { };
    for (int n = 2; ::lstat(name.c_str(), &info) == 0; ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

// A value's description for a log line, with U+0000 shown rather than ending
// the text.
std::string printable(const Id& value)
{
    std::string text = value.description().utf8();
    std::string out;
    for (char c : text) {
        if (c == '\0')
            out += "\\u0000";
        else
            out += c;
    }
    return out;
}

// A key as a message names it: a lone surrogate, which UTF-8 can't show, as
// its escape, so that keys that differ only by one stay apart.
std::string keyText(const String& key)
{
    std::string out;
    std::size_t from = 0;
    for (std::size_t at; (at = key.loneSurrogateIndex(from)) != String::npos; from = at + 1) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(key.characterAtIndex(at)));
        out += key.substring(from, at - from).utf8() + escape;
    }
    return out + key.substring(from).utf8();
}

bool sameValue(const Id& a, const Id& b)
{
    return a.kind() == b.kind() && a == b;
}

std::shared_ptr<NSUserDefaults>& standardStorage()
{
    static auto* storage = new std::shared_ptr<NSUserDefaults>();
    return *storage;
}

std::mutex& standardMutex()
{
    static auto* m = new std::mutex();
    return *m;
}

}  // namespace

NSUserDefaults::NSUserDefaults(std::string path, String domain)
    : path_(std::move(path))
    , domain_(std::move(domain))
{
    {
        std::lock_guard lock(mutex_);
        bindLocked();
    }
    flushLog();
}

void NSUserDefaults::bindLocked()
{
    // No other instance, here or in another process, is in the middle of a
    // write while the file is read (and maybe moved aside) and the
    // temporaries of interrupted writes are cleared away.
    FolderLock folderLock(parentFolder(path_));
    AtomicFile::removeAbandonedTemporaries(path_, folderLock.held());
    std::string ignored;
    auto target = AtomicFile::finalTarget(path_, ignored);
    if (target && *target != path_)
        AtomicFile::removeAbandonedTemporaries(*target);
    // Only a file that reads fine fills the (empty) values.
    readDiskLocked(values_);
}

String NSUserDefaults::standardDomainName()
{
    String identifier = NSBundle::mainBundle()->bundleIdentifier();
    if (!identifier.empty())
        return identifier;
    char buffer[4096];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length > 0) {
        std::string exe(buffer, static_cast<std::size_t>(length));
        return String(fileName(exe));
    }
    return "Kestrova";
}

std::string NSUserDefaults::pathForDomain(const String& home, const String& domain)
{
    return stringByAppendingPathComponent(home, "Library/Preferences").utf8() + "/" + domain.utf8() + ".plist";
}

NSUserDefaults& NSUserDefaults::standardUserDefaults()
{
    std::lock_guard lock(standardMutex());
    auto& storage = standardStorage();
    if (!storage) {
        String domain = standardDomainName();
        storage = std::make_shared<NSUserDefaults>(pathForDomain(NSHomeDirectory(), domain), domain);
    }
    return *storage;
}

void NSUserDefaults::resetStandardUserDefaults(const String& home, const String& bundleIdentifier)
{
    setHomeDirectory(home);
    std::shared_ptr<NSUserDefaults> rebound;
    {
        std::lock_guard lock(standardMutex());
        String domain = bundleIdentifier.empty() ? standardDomainName() : bundleIdentifier;
        auto& storage = standardStorage();
        if (!storage) {
            storage = std::make_shared<NSUserDefaults>(pathForDomain(NSHomeDirectory(), domain), domain);
            return;
        }
        rebound = storage;
        NSUserDefaults& defaults = *storage;
        std::lock_guard instanceLock(defaults.mutex_);
        defaults.path_ = pathForDomain(NSHomeDirectory(), domain);
        defaults.domain_ = domain;
        defaults.values_ = Dictionary();
        defaults.registered_ = Dictionary();
        defaults.lastWriteFailed_ = false;
        defaults.fileFormat_ = PropertyList::Format::XML;
        defaults.writesBlocked_ = false;
        defaults.problems_.clear();
        defaults.failedWrites_ = 0;
        defaults.bindLocked();
    }
    rebound->flushLog();
}

void NSUserDefaults::resetStandardUserDefaults()
{
    resetStandardUserDefaults(NSHomeDirectory(), String());
}

std::shared_ptr<NSUserDefaults> NSUserDefaults::create(const String& home, const String& domain)
{
    return std::make_shared<NSUserDefaults>(pathForDomain(home, domain), domain);
}

std::shared_ptr<NSUserDefaults> NSUserDefaults::createWithPath(const std::string& plistPath, const String& domain)
{
    String name = domain;
    if (name.empty()) {
        std::string file = fileName(plistPath);
        if (file.size() > 6 && file.compare(file.size() - 6, 6, ".plist") == 0)
            file.resize(file.size() - 6);
        name = String(file);
    }
    return std::make_shared<NSUserDefaults>(plistPath, name);
}

std::string NSUserDefaults::path() const
{
    std::lock_guard lock(mutex_);
    return path_;
}

NSUserDefaults::DiskState NSUserDefaults::readDiskLocked(Dictionary& values)
{
    std::vector<char> bytes;
    std::string reason;
    switch (FileContents::read(path_, maximumFileSize, bytes, reason)) {
    case FileContents::Status::Missing:
        values = Dictionary();
        return DiskState::Missing;
    case FileContents::Status::NotRegular:
    case FileContents::Status::Failed:
        logLater(LogLevel::Error,
                 "Could not open the user defaults file " + path_ + ": " + reason + "; it will not be written over");
        writesBlocked_ = true;
        recordLocked(StorageProblem::Kind::Unreadable, reason);
        return DiskState::Unreadable;
    case FileContents::Status::TooLarge:
        return moveAsideLocked(reason);
    case FileContents::Status::Read:
        break;
    }
    auto read = PropertyList::parse(bytes.data(), bytes.size());
    // Text the OpenStep reader takes as U+FFFD could make two keys one when
    // the file is written back.
    if (read && read->format == PropertyList::Format::OpenStep) {
        if (auto misread = PropertyList::detail::misreadInOpenStep(std::string_view(bytes.data(), bytes.size())))
            return moveAsideLocked("malformed OpenStep property list: " + *misread);
    }
    if (read && read->value.isDictionary()) {
        values = *read->value.dictionary();
        fileFormat_ =
            read->format == PropertyList::Format::Binary ? PropertyList::Format::Binary : PropertyList::Format::XML;
        writesBlocked_ = false;
        return DiskState::Read;
    }
    return moveAsideLocked(read ? "the top level is not a dictionary" : read.error());
}

NSUserDefaults::DiskState NSUserDefaults::moveAsideLocked(const std::string& reason)
{
    // A link stays a link: what it leads to is kept aside in its own folder,
    // and the next write makes a new file there. Nothing but a regular file
    // is ever moved.
    std::string renameError;
    auto target = AtomicFile::finalTarget(path_, renameError);
    std::string aside;
    struct stat info { };
    if (target && (::lstat(target->c_str(), &info) != 0 || !S_ISREG(info.st_mode)))
        renameError = "it is no longer a regular file";
    else if (target && ::rename(target->c_str(), (aside = asideName(*target)).c_str()) != 0)
        renameError = std::strerror(errno);
    else if (target)
        renameError.clear();
    if (!renameError.empty()) {
        logLater(LogLevel::Error, "Could not read the user defaults file " + path_ + " (" + reason +
                                      ") nor move it aside (" + renameError + "); it will not be written over");
        writesBlocked_ = true;
        recordLocked(StorageProblem::Kind::Unreadable, reason + ", nor moved aside: " + renameError);
        return DiskState::Unreadable;
    }
    logLater(LogLevel::Error,
             "Could not read the user defaults file " + path_ + " (" + reason + "); kept it as " + aside, aside);
    writesBlocked_ = false;
    recordLocked(StorageProblem::Kind::MovedAside, reason).movedTo = aside;
    return DiskState::Corrupt;
}

std::optional<std::string> NSUserDefaults::writeFileLocked(const Dictionary& values)
{
    std::string error;
    auto bytes = PropertyList::serialize(values, fileFormat_, &error);
    // Settings are the user's own: a new file is for the user alone; one
    // that was there keeps its mode.
    if (bytes && AtomicFile::write(path_, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                                   error, 0600))
        return std::nullopt;
    logLater(LogLevel::Error, "Could not write the user defaults file " + path_ + ": " + error, std::nullopt, false);
    return error;
}

NSUserDefaults::WriteOutcome NSUserDefaults::persistLocked(const String& key, const Id& value)
{
    std::string folder = parentFolder(path_);
    if (!makeFolders(folder)) {
        std::string reason = "cannot make the folder " + folder;
        logLater(LogLevel::Error, "Could not write the user defaults file " + path_ + ": " + reason, std::nullopt,
                 false);
        lastWriteFailed_ = true;
        return {WriteOutcome::Kind::Failed, reason};
    }
    FolderLock folderLock(folder);
    Dictionary onDisk;
    DiskState state = readDiskLocked(onDisk);
    if (state == DiskState::Unreadable) {
        lastWriteFailed_ = true;
        return {WriteOutcome::Kind::Failed, "the file could not be read, so it is not written over"};
    }
    // Keys another instance wrote meanwhile are kept; only this key changes.
    // A missing or corrupt (now moved aside) file is rebuilt from what this
    // instance holds.
    Dictionary merged = state == DiskState::Read ? onDisk : values_;
    if (auto why = whyNotWritableLocked(merged, key))
        return {WriteOutcome::Kind::Refused, *why};
    merged.setObject(value, key);
    auto failure = writeFileLocked(merged);
    lastWriteFailed_ = failure.has_value();
    if (failure)
        return {WriteOutcome::Kind::Failed, *failure};
    return {WriteOutcome::Kind::Written, {}};
}

std::optional<std::string> NSUserDefaults::whyNotWritableLocked(const Dictionary& stored, const String& key) const
{
    // A value read from the file that its form can't say again (a lone
    // surrogate from an OpenStep file) would come back changed, or two keys
    // as one: the write is refused instead, and the file stays as it is.
    for (const auto& [storedKey, storedValue] : stored) {
        if (storedKey == Id(key))
            continue;
        auto why = PropertyList::whyNotPropertyList(Dictionary{{storedKey, storedValue}}, fileFormat_);
        if (!why)
            continue;
        std::string name = storedKey.string() ? keyText(*storedKey.string()) : printable(storedKey);
        return "the stored value of " + name + " can't be written back: " + *why;
    }
    return std::nullopt;
}

void NSUserDefaults::logLater(LogLevel level, std::string text, std::optional<std::string> movedTo, bool withPath)
{
    pendingLog_.push_back(PendingLogLine{.level = level,
                                         .text = std::move(text),
                                         .path = withPath ? std::optional<std::string>(path_) : std::nullopt,
                                         .movedTo = std::move(movedTo)});
}

void NSUserDefaults::flushLog()
{
    std::vector<PendingLogLine> lines;
    {
        std::lock_guard lock(mutex_);
        lines.swap(pendingLog_);
    }
    for (const PendingLogLine& line : lines) {
        if (line.movedTo)
            Log::write(line.level, {{"path", String(*line.path)}, {"movedTo", String(*line.movedTo)}}, "%s",
                       line.text.c_str());
        else if (line.path)
            Log::write(line.level, {{"path", String(*line.path)}}, "%s", line.text.c_str());
        else
            Log::write(line.level, {}, "%s", line.text.c_str());
    }
}

NSUserDefaults::StorageProblem& NSUserDefaults::recordLocked(StorageProblem::Kind kind, std::string reason)
{
    if (kind == StorageProblem::Kind::WriteFailed || kind == StorageProblem::Kind::WriteRefused)
        ++failedWrites_;
    if (problems_.size() == maximumStorageProblems)
        problems_.erase(problems_.begin());
    StorageProblem& problem = problems_.emplace_back();
    problem.kind = kind;
    problem.number = ++problemsNumbered_;
    problem.reason = std::move(reason);
    return problem;
}

std::vector<NSUserDefaults::StorageProblem> NSUserDefaults::storageProblems() const
{
    std::lock_guard lock(mutex_);
    return problems_;
}

std::uint64_t NSUserDefaults::failedWriteCount() const
{
    std::lock_guard lock(mutex_);
    return failedWrites_;
}

Id NSUserDefaults::objectForKey(const String& key) const
{
    std::lock_guard lock(mutex_);
    Id value = values_.objectForKey(key);
    return value.isNil() ? registered_.objectForKey(key) : value;
}

std::optional<String> NSUserDefaults::stringForKey(const String& key) const
{
    Id value = objectForKey(key);
    if (const String* s = value.string())
        return *s;
    if (value.isNumber() && !value.isBoolean())
        return value.description();
    if (value.isBoolean())
        return String(value.boolValue() ? "1" : "0");
    return std::nullopt;
}

std::optional<Array> NSUserDefaults::arrayForKey(const String& key) const
{
    Id value = objectForKey(key);
    if (const Array* a = value.array())
        return *a;
    return std::nullopt;
}

std::optional<Dictionary> NSUserDefaults::dictionaryForKey(const String& key) const
{
    Id value = objectForKey(key);
    if (const Dictionary* d = value.dictionary())
        return *d;
    return std::nullopt;
}

std::optional<Data> NSUserDefaults::dataForKey(const String& key) const
{
    Id value = objectForKey(key);
    if (const Data* d = value.data())
        return *d;
    return std::nullopt;
}

std::optional<std::vector<String>> NSUserDefaults::stringArrayForKey(const String& key) const
{
    auto array = arrayForKey(key);
    if (!array)
        return std::nullopt;
    std::vector<String> strings;
    for (const Id& item : *array) {
        if (!item.isString())
            return std::nullopt;
        strings.push_back(*item.string());
    }
    return strings;
}

std::optional<bool> NSUserDefaults::booleanValue(const Id& value)
{
    if (value.isBoolean())
        return value.boolValue();
    if (value.kind() == Id::Kind::Floating && std::isnan(value.doubleValue()))
        return std::nullopt;
    if (value.isNumber())
        return value.boolValue();
    const String* string = value.string();
    if (!string)
        return std::nullopt;
    for (const char* word : {"YES", "true"})
        if (string->caseInsensitiveEquals(word))
            return true;
    for (const char* word : {"NO", "false"})
        if (string->caseInsensitiveEquals(word))
            return false;
    // A whole number in text, of any size: what matters is whether it is 0.
    const std::u16string& units = string->utf16();
    std::size_t digits = !units.empty() && (units[0] == u'-' || units[0] == u'+') ? 1 : 0;
    if (digits == units.size())
        return std::nullopt;
    bool zero = true;
    for (std::size_t i = digits; i < units.size(); ++i) {
        if (units[i] < u'0' || units[i] > u'9')
            return std::nullopt;
        zero = zero && units[i] == u'0';
    }
    return !zero;
}

bool NSUserDefaults::boolForKey(const String& key) const
{
    return booleanValue(objectForKey(key)).value_or(false);
}

std::int64_t NSUserDefaults::integerForKey(const String& key) const
{
    Id value = objectForKey(key);
    if (value.isNumber())
        return value.integerValue();
    if (const String* s = value.string())
        return std::strtoll(s->utf8().c_str(), nullptr, 10);
    return 0;
}

double NSUserDefaults::doubleForKey(const String& key) const
{
    Id value = objectForKey(key);
    if (value.isNumber())
        return value.doubleValue();
    if (const String* s = value.string())
        return std::strtod(s->utf8().c_str(), nullptr);
    return 0;
}

void NSUserDefaults::setObject(const Id& value, const String& key)
{
    if (key.empty()) {
        Log::error("Attempt to set a user default with an empty key");
        return;
    }
    bool changes = false;
    {
        // A value the file's form can't hold is refused, as is any write
        // while the file holds what its form can't say again; an unchanged
        // value is no write.
        std::lock_guard lock(mutex_);
        changes = !refusedLocked(value, key) && !sameValue(values_.objectForKey(key), value);
    }
    if (!changes) {
        flushLog();
        return;
    }
    willChangeValueForKey(key);
    {
        // The value is taken in memory once the disk has been tried and a
        // failure recorded, and log lines are written only after that, so
        // that whoever looks because of one (the driver's transcript) sees
        // the value and its fate together.
        std::lock_guard lock(mutex_);
        WriteOutcome outcome = persistLocked(key, value);
        switch (outcome.kind) {
        case WriteOutcome::Kind::Written:
            break;
        case WriteOutcome::Kind::Failed: {
            StorageProblem& problem = recordLocked(StorageProblem::Kind::WriteFailed, outcome.reason);
            problem.key = key;
            problem.value = value;
            break;
        }
        case WriteOutcome::Kind::Refused:
            // What another instance put in the file since it was read here;
            // nothing changes.
            refuseLocked(key, value, outcome.reason);
            break;
        }
        if (outcome.kind != WriteOutcome::Kind::Refused)
            values_.setObject(value, key);
    }
    flushLog();
    didChangeValueForKey(key);
}

bool NSUserDefaults::refusedLocked(const Id& value, const String& key)
{
    std::optional<std::string> why =
        value.isNil() ? std::nullopt : PropertyList::whyNotPropertyList(value, fileFormat_);
    if (!why)
        why = whyNotWritableLocked(values_, key);
    if (!why)
        return false;
    refuseLocked(key, value, *why);
    return true;
}

void NSUserDefaults::refuseLocked(const String& key, const Id& value, const std::string& why)
{
    std::string text;
    if (value.isNil())
        text = "Cannot remove the key " + keyText(key) + ": " + why;
    else if (PropertyList::isPropertyList(value))
        text = "Cannot store " + printable(value) + " for key " + keyText(key) + ": " + why;
    else
        text =
            "Attempt to insert non-property list object " + printable(value) + " for key " + keyText(key) + ": " + why;
    logLater(LogLevel::Error, std::move(text), std::nullopt, false);
    recordLocked(StorageProblem::Kind::WriteRefused, why).key = key;
}

void NSUserDefaults::removeObjectForKey(const String& key)
{
    setObject(Id(), key);
}

void NSUserDefaults::registerDefaults(const Dictionary& defaults)
{
    std::vector<String> changed;
    Dictionary registered;
    {
        std::lock_guard lock(mutex_);
        registered = registered_;
        for (const auto& [key, value] : defaults) {
            if (!key.isString() || !PropertyList::isPropertyList(value))
                continue;
            if (!sameValue(registered.objectForKey(key), value)) {
                registered.setObject(value, key);
                if (values_.objectForKey(key).isNil())
                    changed.push_back(*key.string());
            }
        }
    }
    for (const String& key : changed)
        willChangeValueForKey(key);
    {
        std::lock_guard lock(mutex_);
        registered_ = registered;
    }
    for (auto it = changed.rbegin(); it != changed.rend(); ++it)
        didChangeValueForKey(*it);
}

Dictionary NSUserDefaults::dictionaryRepresentation() const
{
    std::lock_guard lock(mutex_);
    Dictionary merged = registered_;
    for (const auto& [key, value] : values_)
        merged.setObject(value, key);
    return merged;
}

Dictionary NSUserDefaults::persistentDomain() const
{
    std::lock_guard lock(mutex_);
    return values_;
}

void NSUserDefaults::replaceValues(const Dictionary& values)
{
    std::vector<String> changed;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [key, value] : values_) {
            if (!sameValue(values.objectForKey(key), value))
                changed.push_back(*key.string());
        }
        for (const auto& [key, value] : values) {
            if (values_.objectForKey(key).isNil())
                changed.push_back(*key.string());
        }
    }
    for (const String& key : changed)
        willChangeValueForKey(key);
    {
        std::lock_guard lock(mutex_);
        values_ = values;
    }
    for (auto it = changed.rbegin(); it != changed.rend(); ++it)
        didChangeValueForKey(*it);
}

bool NSUserDefaults::synchronize()
{
    Dictionary values;
    bool ok = true;
    bool unreadable = false;
    {
        std::lock_guard lock(mutex_);
        std::string folder = parentFolder(path_);
        // Locks nothing when the folder doesn't exist yet.
        FolderLock folderLock(folder);
        switch (readDiskLocked(values)) {
        case DiskState::Read:
        case DiskState::Missing:
            break;
        case DiskState::Corrupt:
            // What was there is kept aside; what this instance holds is
            // written back so that it isn't lost as well.
            values = values_;
            ok = makeFolders(folder) && !writeFileLocked(values);
            break;
        case DiskState::Unreadable:
            unreadable = true;
            break;
        }
        ok = ok && !unreadable && !lastWriteFailed_;
    }
    flushLog();
    if (unreadable)
        return false;
    replaceValues(values);
    return ok;
}

Id NSUserDefaults::valueForKey(const String& key)
{
    return objectForKey(key);
}

void NSUserDefaults::setValueForKey(const Id& value, const String& key)
{
    setObject(value, key);
}

bool NSUserDefaults::automaticallyNotifiesObserversForKey(const String&) const
{
    return false;
}
