// Desktop store stand-ins: addresses go to the desktop's URL opener (xdg-open) or to the log, and a
// review flow that succeeds unless a QA setting makes its request or its launch fail.
#pragma once

#include <memory>
#include <string>

#include "platform/services/Store.h"

namespace platform::services {

class DesktopUrlOpener : public UrlOpener {
public:
    // `opener` is the program looked up on PATH; empty: only log.
    explicit DesktopUrlOpener(std::string opener = "xdg-open") : opener_(std::move(opener)) {}
    // Runs the opener with the address as its one argument, without a shell; an address that is not
    // a plain "scheme:rest" text (no spaces or control characters, not starting with "-") is refused
    // with a log line.
    void OpenUrl(const std::string& url) override;

private:
    std::string opener_;
};

// Whether `url` may be handed to an opener: a scheme, a colon, and no spaces or control characters.
bool IsOpenableUrl(const std::string& url);

// "fail:request" or "fail:launch" (LARKMOOR_REVIEW) makes that step report error code 1.
class DesktopReview : public InAppReview, public std::enable_shared_from_this<DesktopReview> {
public:
    explicit DesktopReview(const std::string& qa = "");
    AsyncOp<ReviewFlowRequest> RequestReviewFlow() override;
    AsyncOp<int> LaunchReviewFlow(const std::shared_ptr<ReviewInfo>& info) override;

private:
    bool failRequest_ = false, failLaunch_ = false;
};

}  // namespace platform::services
