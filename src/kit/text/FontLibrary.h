#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QPaintDevice>

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>

namespace kit {

// The fonts the toolkit draws with: the project-installed faces (Noto CJK, Material icons, Font Awesome),
// loaded once into the application font database. Document family names map onto them, so text measures the
// same on every machine whatever fonts it has.
class FontLibrary {
public:
    static FontLibrary& instance();

    // The families to ask Qt for, in order, for the wanted names: known names and aliases resolve to a loaded face,
    // unknown ones fall back to the CJK sans face.
    QStringList resolve(const QStringList& wanted) const;
    bool isLoaded(const QString& family) const;
    // Files that failed to load, for a clear message at start.
    const QStringList& missing() const { return missing_; }
    // Adds an alias (a document's family name) for a loaded family.
    void addAlias(const QString& name, const QString& family);
    // Counts the changes to what names resolve to, so that fonts made before one can be told apart.
    std::uint64_t generation() const { return generation_.load(std::memory_order_relaxed); }
    // Loads a font (an icon font fetched at run time) from its bytes and makes `name` resolve to it; the loaded
    // family, or nothing when the bytes are no font.
    std::optional<QString> loadFontData(const QString& name, const QByteArray& bytes);

    static inline const QString kSans = QStringLiteral("Noto Sans CJK SC");
    static inline const QString kSerif = QStringLiteral("Noto Serif CJK SC");
    static inline const QString kMono = QStringLiteral("Noto Sans Mono CJK SC");
    // Colour emoji, tried after every other face.
    static inline const QString kEmoji = QStringLiteral("Noto Color Emoji");
    static inline const QString kMaterialIcons = QStringLiteral("Material Icons");
    static inline const QString kMaterialIconsOutlined = QStringLiteral("Material Icons Outlined");
    static inline const QString kMaterialIconsRound = QStringLiteral("Material Icons Round");
    // Solid (weight 900) and regular (weight 400) share this family.
    static inline const QString kFontAwesomeFree = QStringLiteral("Font Awesome 5 Free");
    static inline const QString kFontAwesomeBrands = QStringLiteral("Font Awesome 5 Brands");

private:
    FontLibrary();
    void load(const QStringList& dirs, const QString& file);

    std::map<QString, QString> aliases_{}; // lower-case name -> loaded family
    QStringList loaded_{};
    QStringList missing_{};
    std::atomic<std::uint64_t> generation_{0};
};

// A paint device of 72 dpi that text is laid out for: a font's point size is then its size in logical pixels.
class LayoutDevice : public QPaintDevice {
public:
    static LayoutDevice* instance();
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric metric) const override;
};

} // namespace kit
