#pragma once
// Answers the launcher's message boxes in tests and records what they would have shown.

#include <functional>
#include <vector>

#include "ui/app/message_box.hpp"

namespace launcher::ui::testing {

class PresenterCapture {
  public:
    PresenterCapture() {
        SetMessagePresenter([this](const MessageBoxRequest& request) {
            shown.push_back(request);
            if (on_show)
                on_show(request);
            return true;
        });
    }
    ~PresenterCapture() { SetMessagePresenter({}); }
    PresenterCapture(const PresenterCapture&) = delete;
    PresenterCapture& operator=(const PresenterCapture&) = delete;

    std::vector<QString> Texts() const {
        std::vector<QString> texts;
        for (const MessageBoxRequest& request : shown)
            texts.push_back(request.text);
        return texts;
    }

    std::vector<MessageBoxRequest> shown;
    std::function<void(const MessageBoxRequest&)> on_show;  // runs while the "box" is open
};

}  // namespace launcher::ui::testing
