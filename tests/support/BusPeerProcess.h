#pragma once

#include "ChildProcess.h"
#include "PrivateSessionBus.h"
#include "TemporaryFolder.h"

#include <filesystem>
#include <string>

// The other process in the bus tests: our peer program (BusPeer.cpp) on the
// test's bus, as it was built (KESTROVA_BUS_PEER) or from elsewhere.
class BusPeerProcess : public ChildProcess {
public:
    explicit BusPeerProcess(const PrivateSessionBus& bus, const std::string& program = KESTROVA_BUS_PEER)
        : ChildProcess(program, {}, {bus.environmentEntry()})
    {
    }

    // The peer program as the executable of an application bundle with this
    // identifier, made in the folder: a copy of it in the bundle, so that it
    // is that application as the kernel tells it. Answers the executable.
    static std::string inBundle(const TemporaryFolder& folder, const std::string& identifier)
    {
        folder.write("Peer.app/Contents/Info.plist",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                     "<key>CFBundleIdentifier</key><string>" +
                         identifier +
                         "</string><key>CFBundleExecutable</key><string>BusPeer</string>"
                         "</dict></plist>\n");
        std::filesystem::create_directories(folder / "Peer.app/Contents/MacOS");
        std::string executable = folder / "Peer.app/Contents/MacOS/BusPeer";
        std::filesystem::copy_file(KESTROVA_BUS_PEER, executable);
        std::filesystem::permissions(executable, std::filesystem::perms::owner_all);
        return executable;
    }

    // Its connection, from its first line, such as ":1.42"; empty when it
    // didn't connect.
    std::string connection()
    {
        if (connection_.empty()) {
            auto line = readLineStartingWith("connected ");
            connection_ = line ? line->substr(std::string("connected ").size()) : "";
        }
        return connection_;
    }

    // Sends a command and waits for its answer.
    std::string ask(const std::string& command)
    {
        send(command);
        return readLine().value_or("(no answer to " + command + ")");
    }

private:
    std::string connection_;
};
