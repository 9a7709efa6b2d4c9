/*
 * Builds the set-up the converter tests run on: four fake converters are placed in a registry
 * table, a conversion service works over that registry, and the model sits on top. The service and
 * the model share one manual scheduler, so a test decides when background work happens. Small
 * helpers make the offers and file URLs that tests feed in or compare with, and the printing
 * functions let GoogleTest describe phases and offers in its failure messages.
 */
#include "ConverterWorld.h"

#include <QByteArray>

namespace ostrel {

// GoogleTest finds the PrintTo overloads by argument-dependent lookup, so they have to stay in the
// namespace of the types they print.
void PrintTo(const ConverterPhase& phase, std::ostream* out) {
    if (phase.is<ConverterPhase::Idle>()) *out << "idle";
    if (phase.is<ConverterPhase::Picked>()) *out << "picked";
    if (const auto* working = phase.as<ConverterPhase::Working>()) {
        *out << "working(" << working->done << ", " << working->total << ")";
    }
    if (const auto* finished = phase.as<ConverterPhase::Finished>()) {
        *out << "finished(" << finished->outcome.saved.size() << " saved, " << finished->outcome.failures.size()
             << " failed" << (finished->outcome.cancelled ? ", cancelled" : "") << ")";
    }
    if (const auto* message = phase.as<ConverterPhase::Message>()) *out << "message(" << message->text << ")";
}

void PrintTo(const ConversionOffer& offer, std::ostream* out) {
    *out << "offer \"" << offer.title << "\" in " << rawValue(offer.group);
}

namespace test {

ConversionOffer offerTo(ImageFormat format, OfferGroup group) {
    return ConversionOffer(Conversion::convert(format), group, std::string(title(format)));
}

ConversionOffer offerUnder(std::int64_t bytes) {
    return ConversionOffer(Conversion::fitUnder(SizeLimit{bytes}), OfferGroup::maxSize, SizeLimit{bytes}.title());
}

ConversionOffer pagesTo(ImageFormat format) {
    return ConversionOffer(Conversion::pdfPages(format), OfferGroup::pagesTo, std::string(title(format)));
}

ConversionOffer soundTo(AudioFormat format) {
    return ConversionOffer(Conversion::audio(format), OfferGroup::to, std::string(title(format)));
}

QUrl fileURL(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)); }

QList<QUrl> fileURLs(const std::vector<std::string>& paths) {
    QList<QUrl> urls;
    for (const auto& path : paths) urls.push_back(fileURL(path));
    return urls;
}

namespace {

// Puts converters[i] in the slot named by places[i], so places must be at least as long as
// converters. Slots that are not named stay value-initialised.
ConverterRegistry::Table table(const std::vector<std::shared_ptr<FakeConverter>>& converters,
                               const std::vector<ConverterSlot>& places) {
    ConverterRegistry::Table result{};
    for (std::size_t i = 0; i < converters.size(); ++i) result[index(places[i])] = converters[i];
    return result;
}

} // namespace

// Members are initialised in the order the header declares them, whatever the order here: settings
// before preferences, the fakes before the registry, the registry before the service, and the
// model after all of these. The registry shares the fakes with the public members, so offers a
// test sets later reach the service.
ConverterWorld::ConverterWorld()
    : preferences(settings, "/tmp/ostrel-downloads"), images(std::make_shared<FakeConverter>(ConverterSlot::image)),
      pdfPages(std::make_shared<FakeConverter>(ConverterSlot::pdfPages)),
      video(std::make_shared<FakeConverter>(ConverterSlot::video)),
      audio(std::make_shared<FakeConverter>(ConverterSlot::audio)),
      registry(table({images, pdfPages, video, audio},
                     {ConverterSlot::image, ConverterSlot::pdfPages, ConverterSlot::video, ConverterSlot::audio})),
      conversions(registry, scheduler, photos, drawings),
      model(preferences, ConverterServices{conversions, scheduler, icons, desktop}) {
    // The callback keeps the address of this world, so the world must stay where it was built.
    // Each request adds one list, even when it repeats earlier files.
    model.copyResults = [this](const std::vector<std::filesystem::path>& files) { copiedFiles.push_back(files); };
}

} // namespace test
} // namespace ostrel
