#pragma once

namespace kit {

// How a field with a maximum length treats longer input: not at all, stop at once (also while composing), or let
// composed text run past the maximum until composition ends.
enum class MaxLengthEnforcement { none, enforced, truncateAfterCompositionEnds };

} // namespace kit
