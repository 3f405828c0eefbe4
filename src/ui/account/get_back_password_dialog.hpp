/*
 * Declares the password-retrieval dialog: seven edits whose object names serve as refusal focus
 * names, and a submit button that ConfirmButton hands to gate answers. The account edit takes the
 * focus on opening. The operations are held by reference and must outlive the dialog.
 */
#pragma once
// TfrmGetBackPwd: retrieves a password with the account's two questions. Shown modally.

#include "ui/account/account_dialog.hpp"

namespace launcher::ui {

class IAccountOperations;

class TfrmGetBackPwd : public AccountDialog {
    Q_OBJECT
  public:
    explicit TfrmGetBackPwd(IAccountOperations& operations, QWidget* parent = nullptr);

    QAbstractButton* ConfirmButton() const override;

  protected:
    QLineEdit* AccountField() const override { return edtID; }
    void FormClose() override;

  private:
    void btnOKClick();

    IAccountOperations& operations_;
    QLineEdit* edtID = nullptr;
    QLineEdit* edBtd = nullptr;
    QLineEdit* edQ1 = nullptr;
    QLineEdit* edA1 = nullptr;
    QLineEdit* edQ2 = nullptr;
    QLineEdit* edA2 = nullptr;
    QLineEdit* edPwd = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* BitBtn2 = nullptr;
};

}  // namespace launcher::ui
