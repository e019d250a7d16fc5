#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QPaintDevice>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace kit {

// The fonts the toolkit draws with: the project-installed faces (Noto CJK, Material icons, Font Awesome), each
// file loaded into the application font database when a text first asks for its family (and for a CJK face's
// bold file, for a bold weight): a file costs tens of milliseconds, and most screens need one or two. Document
// family names map onto them, so text measures the same on every machine whatever fonts it has.
class FontLibrary {
public:
    static FontLibrary& instance();

    // The families to ask Qt for, in order, for the wanted names: known names and aliases resolve to a bundled
    // face, unknown ones fall back to the CJK sans face. Loads the files of those families that a text of the
    // weight needs and that are not loaded yet.
    QStringList resolve(const QStringList& wanted, int weight = 400);
    bool isLoaded(const QString& family) const;
    // Files that are not there or failed to load, for a clear message at start.
    QStringList missing() const;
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
    // A bundled file, found at start and loaded at its family's first use.
    struct FaceFile {
        QString family;
        QString name;
        // Found on disk; empty when missing.
        QString path;
        // Needed only for weights of 600 and above.
        bool bold = false;
        bool tried = false;
    };

    FontLibrary();
    void ensureLoaded(const QString& family, bool bold);
    void load(FaceFile& file);

    std::map<QString, QString> aliases_{}; // lower-case name -> bundled family
    std::vector<FaceFile> files_{};
    QStringList loaded_{};
    QStringList failed_{};
    mutable std::recursive_mutex mutex_{};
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
