/*
 * Declares a stateless text field whose whole configuration is one Props value, read by build each
 * time. Many options are optional so that "not given" stays distinct from a real value, and build
 * decides what absence means.
 */
#pragma once
// The view of a text field: one text input over the descriptor's controller and focus node.
#include "kit/painting/Geometry.h"
#include "kit/text/MaxLengthEnforcement.h"
#include "kit/text/TextAlignVertical.h"
#include "kit/text/TextInputType.h"
#include "kit/text/TextStyle.h"
#include "kit/widgets/Framework.h"
#include "kit/widgets/MouseRegion.h"

#include <functional>

namespace kit {
class TextEditingController;
class FocusNode;
} // namespace kit

class TextFieldM final : public kit::StatelessWidget {
public:
    // Members are set by name in designated initialisers, which C++ requires in declaration order,
    // so moving a member can break callers.
    struct Props {
        kit::KeyRef key{};
        std::optional<kit::TextAlign> textAlign{};
        std::optional<kit::TextDirection> textDirection{};
        bool readOnly = false;
        std::optional<bool> showCursor{};
        bool autofocus = false;
        QString obscuringCharacter = QStringLiteral("\u2022");
        bool obscureText = false;
        bool autocorrect = true;
        bool enableSuggestions = true;
        // The default is a single line; it has to be set to nullopt explicitly to leave the line
        // count open.
        std::optional<std::int64_t> maxLines = 1;
        std::optional<std::int64_t> minLines{};
        bool expands = false;
        // Absent means no limit, whereas 0 is a limit that admits no text.
        std::optional<std::int64_t> maxLength{};
        std::optional<kit::MaxLengthEnforcement> maxLengthEnforcement{};
        std::optional<bool> enabled{};
        double cursorWidth = 2;
        std::optional<double> cursorHeight{};
        std::optional<kit::Color> cursorColor{};
        kit::EdgeInsets scrollPadding = kit::EdgeInsets::all(20);
        bool enableInteractiveSelection = true;
        std::optional<kit::MouseCursor> mouseCursor{};
        std::optional<double> letterSpacing{};
        std::optional<kit::Color> fontColor{};
        std::optional<double> fontSize{};
        std::optional<kit::FontWeight> fontWeight{};
        // Only true has an effect; false and absent both leave the decoration's border as it is.
        std::optional<bool> inputBorder{};
        kit::WidgetRef icon{};
        std::optional<QString> labelText{};
        std::optional<QString> helperText{};
        std::optional<QString> hintText{};
        std::optional<QString> errorText{};
        std::optional<kit::EdgeInsets> contentPadding{};
        kit::WidgetRef prefixIcon{};
        std::optional<QString> prefixText{};
        kit::WidgetRef suffixIcon{};
        std::optional<QString> suffixText{};
        std::optional<kit::TextInputType> textInputType{};
        std::optional<kit::TextAlignVertical> textAlignVertical{};
        // Shared, so that the caller can hold on to the same controller and focus node while this
        // widget is replaced by a new one.
        std::shared_ptr<kit::TextEditingController> controller{};
        std::shared_ptr<kit::FocusNode> focusNode{};
        std::function<void(const QString&)> onChanged{};
        std::function<void()> onEditingComplete{};
    };
    // The base is initialised before props, so the key is read while p is still whole and only
    // then is p moved from.
    explicit TextFieldM(Props p)
        : StatelessWidget(p.key)
        , props(std::move(p)) {}
    const Props props;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
