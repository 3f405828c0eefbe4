#pragma once
// The commands the skinned controls send to the controller, in their fixed order.

#include <QString>

namespace launcher::ui {

enum class TMessageType { mtNormal = 0, mtError = 1, mtWaringin = 2 };

class IuApplication {
public:
    virtual ~IuApplication() = default;
    virtual void StartGame() = 0;
    virtual void CloseLauncher() = 0;
    virtual void ShowNewAccount() = 0;
    virtual void ShowChangePassword() = 0;
    virtual void ShowGetBackPassword() = 0;
    virtual void OpenURL(const QString& address) = 0;
    virtual void ShowGameSetting() = 0;
    virtual void Repair() = 0;
    virtual void DropDownResolution() = 0;
    virtual void ShowPhoneRegAccount() = 0;
    virtual void SetLoginPasswd() = 0;
};

}  // namespace launcher::ui
