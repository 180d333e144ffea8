// The phone's store side: opening an address with the system's viewer (a store page), the platform's
// in-app review flow, and the app's own package identifier.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Task.h"

namespace platform::services {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Asks the system to show `url` (an intent with ACTION_VIEW on the phone).
    virtual void OpenUrl(const std::string& url) = 0;
};

struct ReviewInfo {
    std::string token;
};

struct ReviewFlowRequest {
    std::shared_ptr<ReviewInfo> info;
    int errorCode = 0;  // 0: no error
};

class InAppReview {
public:
    virtual ~InAppReview() = default;
    virtual AsyncOp<ReviewFlowRequest> RequestReviewFlow() = 0;
    // Completes with an error code, 0 meaning the flow ran.
    virtual AsyncOp<int> LaunchReviewFlow(const std::shared_ptr<ReviewInfo>& info) = 0;
};

}  // namespace platform::services
