/*
 * Holds the table that pairs each listed AnimationType value with its text name, built once and
 * reached through EnumCodecOf.
 */
#include "component/enum/AnimationType.h"

using namespace Qt::Literals::StringLiterals;

// The names begin with a capital, unlike those of ActivationMode, such as singleTap. They are
// string literals apart from the enumerators, so renaming an enumerator in C++ leaves the text as
// it was, and text already stored under a name depends on that name staying the same.
const EnumCodec<AnimationType>& EnumCodecOf<AnimationType>::codec() {
    // Each name is matched to its value only by standing in the same pair, so a pair with the
    // wrong enumerator would still compile. The groups are not symmetrical: Fade has In and Out
    // forms in four directions and a plain one, Elastic has the plain and directed In forms, while
    // Bounce and Slide have only the four directed In forms, so there is no BounceIn or SlideIn
    // here.
    static const EnumCodec<AnimationType> codec(u"AnimationType"_s,
                                                {{u"FadeIn"_s, AnimationType::FadeIn},
                                                 {u"FadeInUp"_s, AnimationType::FadeInUp},
                                                 {u"FadeInDown"_s, AnimationType::FadeInDown},
                                                 {u"FadeInLeft"_s, AnimationType::FadeInLeft},
                                                 {u"FadeInRight"_s, AnimationType::FadeInRight},
                                                 {u"FadeOut"_s, AnimationType::FadeOut},
                                                 {u"FadeOutUp"_s, AnimationType::FadeOutUp},
                                                 {u"FadeOutDown"_s, AnimationType::FadeOutDown},
                                                 {u"FadeOutLeft"_s, AnimationType::FadeOutLeft},
                                                 {u"FadeOutRight"_s, AnimationType::FadeOutRight},
                                                 {u"BounceInUp"_s, AnimationType::BounceInUp},
                                                 {u"BounceInDown"_s, AnimationType::BounceInDown},
                                                 {u"BounceInLeft"_s, AnimationType::BounceInLeft},
                                                 {u"BounceInRight"_s, AnimationType::BounceInRight},
                                                 {u"ElasticIn"_s, AnimationType::ElasticIn},
                                                 {u"ElasticInUp"_s, AnimationType::ElasticInUp},
                                                 {u"ElasticInDown"_s, AnimationType::ElasticInDown},
                                                 {u"ElasticInLeft"_s, AnimationType::ElasticInLeft},
                                                 {u"ElasticInRight"_s, AnimationType::ElasticInRight},
                                                 {u"SlideInUp"_s, AnimationType::SlideInUp},
                                                 {u"SlideInDown"_s, AnimationType::SlideInDown},
                                                 {u"SlideInLeft"_s, AnimationType::SlideInLeft},
                                                 {u"SlideInRight"_s, AnimationType::SlideInRight},
                                                 {u"FlipInX"_s, AnimationType::FlipInX},
                                                 {u"FlipInY"_s, AnimationType::FlipInY},
                                                 {u"ZoomIn"_s, AnimationType::ZoomIn},
                                                 {u"ZoomOut"_s, AnimationType::ZoomOut},
                                                 {u"JelloIn"_s, AnimationType::JelloIn}});
    // Callers share this one object by reference and need no copy of the table.
    return codec;
}
