#pragma once
// What the gate link needs from the controller that owns it.

#include <QString>
#include <cstdint>

#include "core/gate/frame.hpp"
#include "core/gate/message_coder.hpp"
#include "ui/app/application.hpp"

namespace launcher::ui {

class IGateHost {
  public:
    virtual ~IGateHost() = default;
    // The status line.
    virtual void Print(TMessageType kind, const QString& text) = 0;
    // The start and register buttons.
    virtual void SetLoginButtonsEnabled(bool enabled) = 0;
    // FCode: the frame sequence digit, kept for the whole process.
    virtual gate::FrameSequence& FrameCode() = 0;
    // The process-wide message coder; every connection attempt sets the server's key on it.
    virtual gate::TMessageCoder& Coder() = 0;
    // CurServerID of the settings: the chosen server's Srvid.
    virtual void SetCurServerID(std::int32_t id) = 0;
    // Each gate message received after the token handshake.
    virtual void HandleGateMessage(const gate::GateMessageText& message) = 0;
    // The gate's token challenge has just been answered.
    virtual void TokenAnswered() {}
};

}  // namespace launcher::ui
