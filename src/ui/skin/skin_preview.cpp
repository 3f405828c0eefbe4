/*
 * Renders a skin into an image: the skin is loaded into a main form, a backdrop window is linked
 * with it both ways, sample servers and a status line are filled in, and the form's composed
 * picture is returned.
 */
#include "ui/skin/skin_preview.hpp"

#include "core/common/error.hpp"
#include "ui/app/backdrop_window.hpp"
#include "ui/skin/controls.hpp"

namespace launcher::ui {

namespace {

// What a player sees once the catalogue has arrived: groups, servers up and down, a status.
void FillSample(TMainForm& form) {
    // The tree items are given the addresses of these two, so they live in static storage rather
    // than on this function's stack.
    static catalogue::TServerItem up, down;
    up.Active = true;
    down.Active = false;
    // Every tree and status label the skin built gets the same sample, so a skin with several of
    // them shows it in each.
    for (TuTreeView* tree : form.findChildren<TuTreeView*>()) {
        auto* group = new QTreeWidgetItem(tree, {"电信专区"});
        auto* first = new QTreeWidgetItem(group, {"龙城争霸-畅通"});
        TuTreeView::SetServer(first, &up);
        TuTreeView::SetServer(new QTreeWidgetItem(group, {"比奇风云-维护"}), &down);
        TuTreeView::SetServer(
            new QTreeWidgetItem(new QTreeWidgetItem(tree, {"网通专区"}), {"盟重传说-新服"}), &up);
        tree->expandAll();
        tree->setCurrentItem(first);
    }
    for (TuInfLable* label : form.findChildren<TuInfLable*>()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor(0, 255, 0));
        label->setPalette(palette);
        label->setText("服务器状态良好");
    }
}

}  // namespace

QImage RenderSkinPreview(const SkinSource& source) {
    TMainForm form;
    if (form.LoadFromSkinData(source, true, "preview") != SkinOutcome::kLoaded)
        throw FormatError("the skin cannot be read (wrong skin password, or not a skin)");
    // The backdrop is made only after the skin has loaded, because it takes the window title the
    // skin set.
    TSplashForm_Login_VeskM2 backdrop(form.windowTitle(), nullptr);
    form.SetBackdrop(&backdrop);
    backdrop.SetMainForm(&form);
    // Filled in after the backdrop is linked and before composing, so the sample text is part of
    // the picture.
    FillSample(form);
    return form.ComposedPicture();
}

}  // namespace launcher::ui
