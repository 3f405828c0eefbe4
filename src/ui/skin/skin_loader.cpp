/*
 * Turns a parsed skin tree into live widgets. BuildSkinControls sets the root object's properties
 * on the window, then a Builder walks the children depth first: each object is either made fresh
 * through the registry or, when marked inherited, looked up among the window's existing widgets by
 * name. It then gets its properties, builds its own children under itself and is finally moved in
 * the stacking order. Only freshly made controls are returned, so the caller can bind them or
 * delete them again.
 */
#include "ui/skin/skin_loader.hpp"

#include <algorithm>
#include <functional>
#include <map>

#include "core/skin/vocabulary.hpp"
#include "ui/skin/controls.hpp"
#include "ui/skin/web_browser.hpp"

namespace launcher::ui {

namespace {

using Factory = std::function<QWidget*(QWidget*)>;

template <class Control>
Factory Make() {
    return [](QWidget* parent) { return new Control(parent); };
}

// How each class a skin may name (skin::SkinClasses) is made.
const std::map<std::string, Factory, std::less<>>& Registry() {
    // Built once on first use; the transparent comparator lets find take the class name without
    // copying it. The skin name "TuForm" makes a TuPanelForm.
    static const std::map<std::string, Factory, std::less<>> registry = {
        {"TuImageButton", Make<TuImageButton>()},
        {"TuURLButton", Make<TuURLButton>()},
        {"TuStartBtton", Make<TuStartBtton>()},
        {"TuMinimizeButton", Make<TuMinimizeButton>()},
        {"TuCloseButton", Make<TuCloseButton>()},
        {"TuConfigButton", Make<TuConfigButton>()},
        {"TuRegisterButton", Make<TuRegisterButton>()},
        {"TuChangePassButton", Make<TuChangePassButton>()},
        {"TuGetBackPassButton", Make<TuGetBackPassButton>()},
        {"TuWebBrowser", Make<TuWebBrowser>()},
        {"TuCurProgressBar", Make<TuCurProgressBar>()},
        {"TuAllProgressBar", Make<TuAllProgressBar>()},
        {"TuLable", Make<TuLable>()},
        {"TuInfLable", Make<TuInfLable>()},
        {"TuImage", Make<TuImage>()},
        {"TuTreeView", Make<TuTreeView>()},
        {"TuServerCombobox", Make<TuServerCombobox>()},
        {"TuResolutionCombobox", Make<TuResolutionCombobox>()},
        {"TuResolutionButton", Make<TuResolutionButton>()},
        {"TuRepairButton", Make<TuRepairButton>()},
        {"TuForm", Make<TuPanelForm>()},
        {"TuEdit", Make<TuEdit>()},
        {"TuIDEdit", Make<TuIDEdit>()},
        {"TuPWEdit", Make<TuPWEdit>()},
        {"TCheckImageButton", Make<TCheckImageButton>()},
        {"TLoginExchange", Make<TLoginExchange>()},
        {"TuPhoneBtn", Make<TuPhoneBtn>()},
    };
    return registry;
}

// Event properties name a handler of the window, which offers only its creation handler; that
// one already runs, so every event property is skipped.
bool IsEventProperty(const skin::Property& property) {
    // The size check keeps a property named just "On" as an ordinary property.
    return property.name.size() > 2 && property.name.starts_with("On") &&
           property.value.kind == skin::ValueKind::vaIdent;
}

void ApplyProperties(const skin::Object& object, SkinPublished& target,
                     const SkinContext& context) {
    for (const skin::Property& property : object.properties) {
        if (IsEventProperty(property))
            continue;
        // The result is not checked: a property the target does not take is passed over and the
        // rest still apply.
        target.SetPublished(property.name, property.value, context);
    }
}

// Moves the control to `position` in its parent's stacking order (0 at the bottom, clamped to
// the controls there so far); the others keep their order. Controls made later stack above.
void StackAt(QWidget& control, std::int64_t position) {
    QWidget* parent = control.parentWidget();
    if (!parent)
        return;
    QList<QWidget*> others;
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget != &control && !widget->isWindow())
            others.append(widget);
    }
    // Siblings are taken from children(), which Qt keeps in stacking order, bottom first. With
    // siblings A, B, C: position 1 stacks under B, giving A, control, B, C; position 3 or more
    // raises to the top; a negative position goes under A.
    if (position >= others.size())
        control.raise();
    else
        control.stackUnder(others[static_cast<qsizetype>(std::max<std::int64_t>(position, 0))]);
}

class Builder {
  public:
    Builder(QWidget& window, const SkinContext& context) : window_(window), context_(context) {}

    void Children(const skin::Object& object, QWidget& parent) {
        for (const skin::Object& child : object.children)
            Child(child, parent);
    }

    std::vector<CreatedControl> Take() { return std::move(created_); }

  private:
    void Child(const skin::Object& object, QWidget& parent) {
        // An inherited object names a widget that already exists, so nothing new is made for it.
        QWidget* control =
            (object.flags & skin::kFlagInherited) ? Existing(object) : Create(object, parent);
        if (!control)
            return;  // skipped with all its children
        if (auto* published = dynamic_cast<SkinPublished*>(control))
            ApplyProperties(object, *published, context_);
        // Children are built before stacking, so StackAt on this control sees only siblings made
        // earlier.
        Children(object, *control);
        if (object.flags & skin::kFlagChildPos)
            StackAt(*control, object.child_pos);
    }

    QWidget* Create(const skin::Object& object, QWidget& parent) {
        QWidget* control = CreateSkinControl(object.class_name, &parent);
        if (!control)
            return nullptr;
        control->setObjectName(QString::fromStdString(object.name));
        // Only controls made here are recorded; inherited ones stay out of the list the window
        // later deletes.
        created_.push_back({QString::fromStdString(object.class_name), control});
        return control;
    }

    QWidget* Existing(const skin::Object& object) const {
        // An empty name would make findChild match any child, so such an inherited object is
        // skipped.
        if (object.name.empty())
            return nullptr;
        return window_.findChild<QWidget*>(QString::fromStdString(object.name));
    }

    QWidget& window_;
    const SkinContext& context_;
    std::vector<CreatedControl> created_;
};

}  // namespace

QWidget* CreateSkinControl(const std::string& class_name, QWidget* parent) {
    // A class must be both in the skin vocabulary and in the registry; otherwise the object and
    // its whole subtree are skipped.
    if (!skin::FindSkinClass(class_name))
        return nullptr;
    const auto& registry = Registry();
    const auto it = registry.find(class_name);
    return it == registry.end() ? nullptr : it->second(parent);
}

std::vector<CreatedControl> BuildSkinControls(const skin::Object& root, QWidget& window,
                                              SkinPublished& window_properties,
                                              const SkinContext& context) {
    // The root's properties go to the window before any child exists.
    ApplyProperties(root, window_properties, context);
    Builder builder(window, context);
    builder.Children(root, window);
    return builder.Take();
}

}  // namespace launcher::ui
