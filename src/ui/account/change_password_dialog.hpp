/*
 * Declares the change-password dialog: four edits whose object names serve as refusal focus names,
 * a submit button that ConfirmButton hands to gate answers, a cancel button and a hidden code
 * button. The account edit takes the focus on opening. The operations are held by reference and
 * must outlive the dialog.
 */
#pragma once
// TFRMChangePWD: changes an account's password. Shown modally.

#include "ui/account/account_dialog.hpp"

namespace launcher::ui {

class IAccountOperations;

class TFRMChangePWD : public AccountDialog {
    Q_OBJECT
  public:
    explicit TFRMChangePWD(IAccountOperations& operations, QWidget* parent = nullptr);

    void Initializa() {}
    QAbstractButton* ConfirmButton() const override;

  protected:
    QLineEdit* AccountField() const override { return edtID; }
    void FormClose() override;

  private:
    void btnOKClick();

    IAccountOperations& operations_;
    QLineEdit* edtID = nullptr;
    QLineEdit* edtOld = nullptr;
    QLineEdit* edtNew = nullptr;
    QLineEdit* edtNew1 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* PhoneCodeBtn = nullptr;
};

}  // namespace launcher::ui
