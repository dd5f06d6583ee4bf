#pragma once

#include "foundation/Id.h"
#include "foundation/NSObject.h"
#include "foundation/String.h"

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Who posted a notification that another program of the session sent over
// the bus, as the bus tells it, never as the post says: any program of the
// user can post there, in anyone's name.
struct NSNotificationSender {
    // Its connection, such as ":1.42".
    std::string connection;
    // 0 when it announced nothing.
    pid_t processIdentifier = 0;
    // The bundle identifiers of the applications it is: those it announced
    // whose bundle executable it runs (SessionProcess::isApplication).
    std::vector<String> applications;
    friend bool operator==(const NSNotificationSender&, const NSNotificationSender&) = default;
};

// One posted notification: a name, the object it is about (nil for none) and
// optional user information (nil or a dictionary).
class NSNotification : public NSObject {
    KS_OBJECT(NSNotification, NSObject)
public:
    NSNotification(String name, Id object, Id userInfo, std::optional<NSNotificationSender> sender = std::nullopt);
    static std::shared_ptr<NSNotification> notificationWithName(const String& name, const Id& object = {},
                                                                const Id& userInfo = {});

    const String& name() const { return name_; }
    const Id& object() const { return object_; }
    const Id& userInfo() const { return userInfo_; }
    // Who posted it, for a post of another process; nothing for one of this
    // process.
    const std::optional<NSNotificationSender>& sender() const { return sender_; }

    String description() const override;

protected:
    static void describe(ClassDescriptor& d);

private:
    String name_;
    Id object_;
    Id userInfo_;
    std::optional<NSNotificationSender> sender_;
};
