#pragma once
// TFrmNewAccount: registers an account with the HTTP account service. Stays on top of other
// windows and does not block the launcher window.

#include <QPointer>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/account/registration.hpp"
#include "core/account/registration_reply.hpp"
#include "ui/account/account_dialog.hpp"

class QTabWidget;

namespace launcher::catalogue {
class TServerInfo;
}

namespace launcher::ui {

class TFrmNewAccount : public AccountDialog {
    Q_OBJECT
  public:
    // Sends the registration and turns the reply into the player's message; nothing for an
    // empty reply. Runs on a worker thread.
    using RegisterCall = std::function<std::optional<account::RegistrationMessage>(
        const account::RegistrationInput&)>;

    TFrmNewAccount(RegisterCall register_call, std::int32_t promote_id, QWidget* parent = nullptr);

    void Initializa(catalogue::TServerInfo* AServerInfo);
    QAbstractButton* ConfirmButton() const override;

  signals:
    // A registration passed the checks and is being sent for this account name.
    void RegistrationStarted(const QString& account);

  protected:
    QLineEdit* AccountField() const override { return edID; }
    void FormClose() override;
    void showEvent(QShowEvent* event) override;

  private:
    QWidget* BuildAccountPage();
    QWidget* BuildPhonePage();
    void sbOKClick();
    void RegisterAccount();
    void ApplyReply(const account::RegistrationMessage& reply, const QString& account,
                    bool same_opening);

    RegisterCall register_call_;
    std::int32_t promote_id_;
    bool request_running_ = false;
    std::uint64_t opening_ = 0;  // counts the openings, to tell a reply for an earlier one
    catalogue::TServerInfo* FServerInfo = nullptr;  // the catalogue it was opened with
    QTabWidget* RegPage = nullptr;
    QLineEdit* edID = nullptr;
    QLineEdit* edPwd = nullptr;
    QLineEdit* edPwd1 = nullptr;
    QLineEdit* edName = nullptr;
    QLineEdit* EditNo = nullptr;
    QLineEdit* edQ1 = nullptr;
    QLineEdit* edA1 = nullptr;
    QPushButton* sbOK = nullptr;
    QPushButton* BtnCancel = nullptr;
};

}  // namespace launcher::ui
