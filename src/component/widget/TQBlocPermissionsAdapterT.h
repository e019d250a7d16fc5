#pragma once
// An invisible container that shows its child only when the host grants the named permission to the signed-in
// user, and tells the scripts the outcome through one of two events. It hides parts of a page; it is no access
// control: the server still has to enforce the rights behind them.
#include "component/enum/TQBlocPermissionsType.h"
#include "component/widget/LayoutFamily.h"

class TQBlocPermissionsAdapterT final : public Descriptor<TQBlocPermissionsAdapterT> {
public:
    TQBlocPermissionsAdapterT();

    std::optional<TQBlocPermissionsType> permissionType = TQBlocPermissionsType::widget;
    std::optional<QString> permissionsKey;
    std::optional<QString> permissionValue;
    ComponentRef child;
    std::optional<bool> requestOnlyOnce = false;

    static KeyTable<TQBlocPermissionsAdapterT> describe();
    // The child comes last in documents, after the request-once flag.
    base::Value toJson() const override;
    kit::WidgetRef build() override;
};
