#pragma once
// TFrmPhoneRegAccount: registers an account with a telephone number. Does not block the
// launcher window.

#include "ui/account/account_dialog.hpp"

namespace launcher::ui {

class IAccountOperations;

class TFrmPhoneRegAccount : public AccountDialog {
    Q_OBJECT
  public:
    explicit TFrmPhoneRegAccount(IAccountOperations& operations, QWidget* parent = nullptr);

    QAbstractButton* ConfirmButton() const override;

  protected:
    QLineEdit* AccountField() const override { return edID; }

  private:
    void sbOKClick();

    IAccountOperations& operations_;
    QLineEdit* edID = nullptr;
    QLineEdit* edPwd = nullptr;
    QLineEdit* EditPasswd = nullptr;
    QPushButton* sbOK = nullptr;
};

}  // namespace launcher::ui
