/*
 * Maps the font family names that documents ask for onto a fixed set of bundled faces and loads
 * their files when first needed. Construction only searches the font folders and fills the alias
 * table; resolve() later turns names into families and has the matching files registered with Qt.
 * Aliases, load results and per-file flags are shared state behind one recursive mutex, while an
 * atomic counter tells holders of older fonts that names may now resolve differently. A small 72
 * dpi paint device for text layout is defined here as well.
 */
#include "kit/text/FontLibrary.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QFontDatabase>

using namespace Qt::Literals::StringLiterals;

namespace kit {

namespace {

// The order is the search priority: folders from the environment come first and can override the
// built-in ones, and the system folders come last. Empty parts are skipped, because an empty path
// would mean the current directory.
QStringList fontDirs() {
    QStringList dirs;
    const QString env = qEnvironmentVariable("KIT_FONT_DIRS");
    if (!env.isEmpty()) dirs << env.split(QDir::listSeparator(), Qt::SkipEmptyParts);
#ifdef KIT_NPM_FONT_DIR
    dirs << QStringLiteral(KIT_NPM_FONT_DIR);
#endif
#ifdef KIT_NPM_ICON_DIR
    dirs << QStringLiteral(KIT_NPM_ICON_DIR);
#endif
    dirs << QStringLiteral("/usr/share/fonts/opentype/noto")
         << QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont")
         << QStringLiteral("/usr/share/fonts/truetype/noto");
    return dirs;
}

} // namespace

FontLibrary& FontLibrary::instance() {
    // Created on the first call, so the folder search happens then and not at program start.
    static FontLibrary library;
    return library;
}

FontLibrary::FontLibrary() {
    const QStringList dirs = fontDirs();
    // The Noto Sans CJK collections hold the mono faces too; both Font Awesome 5 Free files (solid, regular) share
    // one family.
    const struct {
        // The bold flag marks only the CJK files that a weight below 600 can do without. Both Font
        // Awesome Free files leave it false and therefore load together.
        const char* file;
        const QString& family;
        bool bold;
    } bundled[] = {{"NotoSansCJK-Regular.ttc", kSans, false},
                   {"NotoSansCJK-Bold.ttc", kSans, true},
                   {"NotoSerifCJK-Regular.ttc", kSerif, false},
                   {"NotoSerifCJK-Bold.ttc", kSerif, true},
                   {"MaterialIcons-Regular.ttf", kMaterialIcons, false},
                   {"material-icons-outlined.woff2", kMaterialIconsOutlined, false},
                   {"material-icons-round.woff2", kMaterialIconsRound, false},
                   {"fa-solid-900.ttf", kFontAwesomeFree, false},
                   {"fa-regular-400.ttf", kFontAwesomeFree, false},
                   {"fa-brands-400.ttf", kFontAwesomeBrands, false},
                   {"NotoColorEmoji.ttf", kEmoji, false}};
    for (const auto& b : bundled) {
        FaceFile f{.family = b.family, .name = QString::fromLatin1(b.file), .bold = b.bold};
        // The first folder that has the file wins.
        for (const QString& dir : dirs) {
            const QString path = QDir(dir).filePath(f.name);
            if (QFileInfo::exists(path)) {
                f.path = path;
                break;
            }
        }
        if (f.path.isEmpty()) qWarning("kit: font file %s not found; install it with scripts/setup", b.file);
        // A file that was not found is kept with an empty path, which is how missing() can report
        // it and load() knows to skip it.
        files_.push_back(std::move(f));
    }

    // These lists hold Chinese names too, hence fromUtf8; the icon lists below are plain ASCII.
    for (const char* n : {"Segoe UI", "Roboto", "AlibabaSans", "Alibaba Sans", "AlibabaPuHuiTi", "PingFang SC",
                          "Microsoft YaHei", "微软雅黑", "Helvetica", "Helvetica Neue", "Arial", "sans-serif",
                          "Noto Sans", "Noto Sans SC", "Source Han Sans", "思源黑体", "黑体", "SimHei", ".SF UI Text"})
        addAlias(QString::fromUtf8(n), kSans);
    for (const char* n : {"serif", "Times New Roman", "SimSun", "宋体", "Noto Serif", "Source Han Serif"})
        addAlias(QString::fromUtf8(n), kSerif);
    for (const char* n : {"monospace", "Courier", "Courier New", "Consolas", "Menlo", "Roboto Mono"})
        addAlias(QString::fromUtf8(n), kMono);
    for (const char* n : {"MaterialIcons", "Material Icons"})
        addAlias(QString::fromLatin1(n), kMaterialIcons);
    for (const char* n : {"MaterialIconsOutlined", "Material Icons Outlined"})
        addAlias(QString::fromLatin1(n), kMaterialIconsOutlined);
    for (const char* n : {"MaterialIconsRound", "MaterialIconsRounded", "Material Icons Round"})
        addAlias(QString::fromLatin1(n), kMaterialIconsRound);
    for (const char* n : {"FontAwesomeSolid", "FontAwesomeRegular", "Font Awesome 5 Free", "FontAwesome"})
        addAlias(QString::fromLatin1(n), kFontAwesomeFree);
    for (const char* n : {"FontAwesomeBrands", "Font Awesome 5 Brands"})
        addAlias(QString::fromLatin1(n), kFontAwesomeBrands);
    // The bundled text families must also resolve under their own names. The emoji family gets no
    // alias, as resolve() loads it separately.
    for (const QString& f : {kSans, kSerif, kMono})
        addAlias(f, f);
}

// Loads the regular files of a family for any weight and the bold ones only on request. Expects
// the mutex to be held, as resolve() does, because it changes files_ and the load results.
void FontLibrary::ensureLoaded(const QString& family, bool bold) {
    // The mono faces come with the sans collections.
    const QString& owner = family == kMono ? kSans : family;
    for (FaceFile& f : files_)
        if (!f.tried && f.family == owner && (bold || !f.bold)) load(f);
}

void FontLibrary::load(FaceFile& file) {
    // Set before the attempt, so a missing or broken file is tried once and not again at each
    // resolve().
    file.tried = true;
    if (file.path.isEmpty()) return;
    // A file of the system's font folder is in the font database already, read from fontconfig's cache: loading
    // it again would parse every face of it anew (most of a first frame's time for a CJK collection).
    if (file.path.startsWith(u"/usr/share/fonts/"_s) && QFontDatabase::families().contains(file.family)) {
        // The sans collections also carry the mono faces, so both names are recorded. The
        // generation stays as it is here, since Qt could already pick these faces.
        for (const QString& family : file.family == kSans ? QStringList{kSans, kMono} : QStringList{file.family})
            if (!loaded_.contains(family)) loaded_ << family;
        return;
    }
    const int id = QFontDatabase::addApplicationFont(file.path);
    // Qt returns -1 for a file it cannot read. The name is kept for missing(), and text falls
    // through to the other families.
    if (id < 0) {
        failed_ << file.name;
        qWarning("kit: font file %s could not be loaded", qPrintable(file.path));
        return;
    }
    for (const QString& family : QFontDatabase::applicationFontFamilies(id))
        if (!loaded_.contains(family)) loaded_ << family;
    // Fonts made before may now resolve to another face.
    generation_.fetch_add(1, std::memory_order_relaxed);
}

// Joins files that failed to load with files never found. A file that exists but cannot be read
// appears only after load() has tried it.
QStringList FontLibrary::missing() const {
    const std::lock_guard lock(mutex_);
    QStringList out = failed_;
    for (const FaceFile& f : files_)
        if (f.path.isEmpty()) out << f.name;
    return out;
}

// Registers the font under the name given and under its own family name. If the data holds several
// families, all are recorded as loaded but only the first gets aliases.
std::optional<QString> FontLibrary::loadFontData(const QString& name, const QByteArray& bytes) {
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    const QStringList families = id < 0 ? QStringList{} : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        qWarning("kit: the font data for %s is no font Qt can read", qPrintable(name));
        return std::nullopt;
    }
    const std::lock_guard lock(mutex_);
    for (const QString& family : families)
        if (!loaded_.contains(family)) loaded_ << family;
    // addAlias locks the same mutex again on this thread, which is why it has to be recursive.
    addAlias(name, families.front());
    addAlias(families.front(), families.front());
    return families.front();
}

// Keys are stored in lower case to match the lookup in resolve(). An existing alias is replaced,
// and the generation rises even if the target is the same.
void FontLibrary::addAlias(const QString& name, const QString& family) {
    const std::lock_guard lock(mutex_);
    aliases_[name.toLower()] = family;
    generation_.fetch_add(1, std::memory_order_relaxed);
}

// Compares the exact, case-sensitive family name; aliases are not looked up.
bool FontLibrary::isLoaded(const QString& family) const {
    const std::lock_guard lock(mutex_);
    return loaded_.contains(family);
}

// For example, {"Consolas", "Foo"} at weight 700 gives the mono family, nothing for "Foo", and
// then the sans family as fallback. {"Arial", "Roboto"} gives the sans family once, because
// duplicates are dropped.
QStringList FontLibrary::resolve(const QStringList& wanted, int weight) {
    const std::lock_guard lock(mutex_);
    QStringList out;
    for (const QString& name : wanted) {
        // Names are trimmed and lower-cased first, so " arial" still matches.
        const auto it = aliases_.find(name.trimmed().toLower());
        if (it != aliases_.end() && !out.contains(it->second)) out << it->second;
    }
    // CJK fallback last: it also covers Latin, so no face of the machine is ever picked.
    if (!out.contains(kSans)) out << kSans;
    const bool bold = weight >= 600;
    // A family registered from bytes normally has no entry in files_, so nothing happens for it
    // here.
    for (const QString& family : out)
        ensureLoaded(family, bold);
    // Emoji come from the colour face wherever a text has them, whatever its families.
    ensureLoaded(kEmoji, false);
    return out;
}

LayoutDevice* LayoutDevice::instance() {
    static LayoutDevice device;
    return &device;
}

// A point is 1/72 inch, so at 72 dpi a 14 point font measures 14 pixels.
int LayoutDevice::metric(PaintDeviceMetric metric) const {
    switch (metric) {
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 72;
    case PdmDepth:
        return 32;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        // Qt expects this ratio as a fixed-point integer, so a ratio of 1 is returned as the scale
        // factor itself.
        return int(devicePixelRatioFScale());
    case PdmNumColors:
        return INT_MAX;
    default:
        return 1;
    }
}

} // namespace kit
