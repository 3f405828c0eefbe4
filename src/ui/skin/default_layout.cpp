/*
 * Builds the layout used when no skin is available: a gradient panel covers the window, and the
 * caption, server tree, status line, two progress bars and a column of buttons are all placed on
 * that panel. Because every control is a child of the panel, pressing anywhere on the bare surface
 * drags the window through TuPanelForm. All positions are fixed pixels, and the right-hand ones
 * are measured from `window.width()`, so the window must already have its final size when this
 * runs.
 */
#include "ui/skin/default_layout.hpp"

#include <QLinearGradient>
#include <QPainter>

#include "ui/skin/controls.hpp"

namespace launcher::ui {

namespace {

class BuiltInBackground : public TuPanelForm {
  public:
    using TuPanelForm::TuPanelForm;

  protected:
    // Paints a vertical gradient from a warm brown at the top to near-black at the bottom, then
    // draws a one-pixel gold frame.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, QColor(58, 40, 26));
        gradient.setColorAt(1, QColor(24, 18, 14));
        painter.fillRect(rect(), gradient);
        painter.setPen(QColor(192, 138, 62));
        // A 1-px pen with drawRect covers width+1 by height+1 pixels, so the rectangle is shrunk
        // by one to keep the right and bottom edges visible.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// Creates a button of the given class under `parent` with a 15-px font. It returns the button so
// callers can chain calls such as setEnabled.
template <class Button>
Button* AddButton(QWidget& parent, const QString& text, const QRect& geometry) {
    auto* button = new Button(&parent);
    button->setText(text);
    button->setGeometry(geometry);
    QFont font = button->font();
    font.setPixelSize(15);
    button->setFont(font);
    return button;
}

}  // namespace

void BuildBuiltInLayout(QWidget& window, const QString& title) {
    auto* background = new BuiltInBackground(&window);
    // The panel takes the window's rectangle only at this point; nothing here resizes it later.
    background->setGeometry(window.rect());

    auto* caption = new TuLable(background);
    caption->setText(title);
    caption->setGeometry(24, 14, 600, 32);
    caption->setStyleSheet("color: #f5d58a; font-size: 20px; font-weight: bold;");

    auto* tree = new TuTreeView(background);
    tree->setObjectName("ServerTree");
    tree->setGeometry(24, 56, 300, 330);
    // Colours as a skin gives them, so the scroll bars and the selection follow them.
    QPalette colours = tree->palette();
    colours.setColor(QPalette::Base, QColor(0x1d, 0x1a, 0x17));
    colours.setColor(QPalette::Text, QColor(0xe8, 0xe0, 0xd0));
    tree->setPalette(colours);
    QFont font = tree->font();
    font.setPixelSize(13);
    tree->setFont(font);

    auto* status = new TuInfLable(background);
    status->setObjectName("InfLable");
    status->setGeometry(24, 398, 819, 24);
    status->setStyleSheet("font-size: 12px; padding-left: 6px;");

    auto* current = new TuCurProgressBar(background);
    current->setGeometry(24, 428, 819, 10);
    auto* overall = new TuAllProgressBar(background);
    overall->setGeometry(24, 442, 819, 10);

    // Buttons are 160 wide, so subtracting 184 leaves the same 24-px right margin as on the left.
    // For example, a window 867 wide gives x=683, and the button ends at 843, the right end of the
    // status bar.
    const int right = window.width() - 184;
    AddButton<TuStartBtton>(*background, "开始游戏", QRect(right, 330, 160, 48))->setEnabled(false);
    AddButton<TuRegisterButton>(*background, "注册账号", QRect(right, 270, 160, 40))
        ->setEnabled(false);
    AddButton<TuConfigButton>(*background, "游戏设置", QRect(right, 210, 160, 40));
    // Both window buttons are 28 wide, so placing them 32 apart leaves a 4-px gap, with the close
    // button 16 px from the edge.
    AddButton<TuMinimizeButton>(*background, "–", QRect(window.width() - 76, 12, 28, 28));
    AddButton<TuCloseButton>(*background, "×", QRect(window.width() - 44, 12, 28, 28));
}

}  // namespace launcher::ui
