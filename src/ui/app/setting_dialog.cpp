/*
 * Builds the settings dialog's controls in a fixed grid and moves values between them and
 * SettingsValues through the game-setting rules. LoadConfig turns stored values into choices and
 * sets the controls. TakeChoices reads the controls into choices and applies them back. The
 * download limit bypasses the choices and goes straight between the spin box and
 * values.download_limit_kb. The dialog's size is frozen after its first layout.
 */
#include "ui/app/setting_dialog.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "core/settings/resolution_list.hpp"

namespace launcher::ui {

namespace {
// Room for the caption beside a window manager's icon and buttons; the controls alone would
// make the dialog so narrow that the caption is cut.
constexpr int kMinimumWidth = 280;
}  // namespace

TFrmSetting::TFrmSetting(QWidget* parent)
    // A tool window of fixed size with a close button only: nothing to maximise.
    : QDialog(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName("FrmSetting");
    setWindowTitle("游戏设置");
    chkMainI_ = new QCheckBox("经典界面", this);
    chkMainI_->setChecked(true);
    // Checked and disabled here, and LoadConfig never changes it, so TakeChoices always reports
    // the classic interface as chosen.
    chkMainI_->setEnabled(false);
    chkWindow_ = new QCheckBox("窗口模式", this);
    chkVBlank_ = new QCheckBox("垂直同步", this);
    chk3D_ = new QCheckBox("3D加速", this);
    // Checked until LoadConfig sets them from the stored values.
    for (QCheckBox* box : {chkWindow_, chkVBlank_, chk3D_}) box->setChecked(true);
    auto* label = new QLabel("分辨率", this);
    label->setObjectName("LabelDisplaySize");
    cbbScreenSize_ = new QComboBox(this);
    cbbScreenSize_->setObjectName("cbbScreenSize");
    // Items follow the resolution list's order, so a size_index from the rules selects the
    // matching entry.
    for (std::string_view size : settings::kResolutionList)
        cbbScreenSize_->addItem(QString::fromUtf8(size.data(), static_cast<qsizetype>(size.size())));

    auto* limit_label = new QLabel("下载限速", this);
    spnDownloadLimit_ = new QSpinBox(this);
    spnDownloadLimit_->setObjectName("spnDownloadLimit");
    // 0 shows as "不限" through the special value text; the arrows step by 100 KB/s up to the
    // maximum.
    spnDownloadLimit_->setRange(0, settings::kMaxDownloadLimitKb);
    spnDownloadLimit_->setSingleStep(100);
    spnDownloadLimit_->setSuffix(" KB/s");
    spnDownloadLimit_->setSpecialValueText("不限");

    auto* buttons = new QDialogButtonBox(this);
    // OK is the default button, so Enter accepts the dialog.
    buttons->addButton("确定", QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton("取消", QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(chkMainI_, 0, 0);
    layout->addWidget(chkWindow_, 0, 1);
    layout->addWidget(chkVBlank_, 1, 0);
    layout->addWidget(chk3D_, 1, 1);
    layout->addWidget(label, 2, 0);
    layout->addWidget(cbbScreenSize_, 2, 1);
    layout->addWidget(limit_label, 3, 0);
    layout->addWidget(spnDownloadLimit_, 3, 1);
    // The buttons span both columns of the last row.
    layout->addWidget(buttons, 4, 0, 1, 2);
    setMinimumWidth(kMinimumWidth);
    // adjustSize takes the layout's preferred size, at least kMinimumWidth wide. setFixedSize then
    // freezes it, so the dialog cannot be resized.
    adjustSize();
    setFixedSize(size());
}

void TFrmSetting::LoadConfig(const settings::SettingsValues& values) {
    settings::GameSettingChoices choices;
    settings::LoadConfig(values, choices);
    chkWindow_->setChecked(choices.window_checked);
    chkVBlank_->setChecked(choices.vblank_checked);
    chk3D_->setChecked(choices.do_3d_checked);
    cbbScreenSize_->setCurrentIndex(choices.size_index);
    // The spin box clamps a stored limit outside 0 to kMaxDownloadLimitKb into that range.
    spnDownloadLimit_->setValue(values.download_limit_kb);
}

void TFrmSetting::TakeChoices(settings::SettingsValues& values) const {
    settings::GameSettingChoices choices;
    choices.main_interface_checked = chkMainI_->isChecked();
    choices.window_checked = chkWindow_->isChecked();
    choices.vblank_checked = chkVBlank_->isChecked();
    choices.do_3d_checked = chk3D_->isChecked();
    choices.size_index = cbbScreenSize_->currentIndex();
    // The rules apply the choices first; the download limit is written afterwards and does not
    // depend on them.
    settings::ApplySettingChoices(choices, values);
    values.download_limit_kb = spnDownloadLimit_->value();
}

}  // namespace launcher::ui
