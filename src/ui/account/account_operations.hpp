#pragma once
// The account operations the dialogs hand their requests to (the controller answers them).

#include <QString>

namespace launcher::ui {

class IAccountOperations {
  public:
    virtual ~IAccountOperations() = default;
    // True when the change was made; the dialog then reports success and closes.
    virtual bool ChangePasswdParam(const QString& sAccount, const QString& sPasswd1,
                                   const QString& sPasswd2, const QString& sCode) = 0;
    virtual void SendGetBackPassWord(const QString& ID, const QString& NewPass, const QString& Q1,
                                     const QString& A1, const QString& Q2, const QString& A2,
                                     const QString& birthday) = 0;
    // True when the account was registered; the dialog then closes.
    virtual bool PhoneRegAccountParam(const QString& sId, const QString& sCode,
                                      const QString& sPasswd2) = 0;
};

}  // namespace launcher::ui
