#include "widget_tiles/WidgetTilesInstall.h"

#include "foundation/RunLoop.h"
#include "foundation/Shared.h"
#include "tiles/TileWidgetFace.h"
#include "widget_data/WeatherService.h"
#include "widget_tiles/DataWidgetViewModels.h"
#include "widget_tiles/WidgetExpansionWindow.h"
#include "widget_tiles/WidgetExpansionWindowController.h"

#include <memory>

namespace palvo {

namespace {

// The weather widgets' data as the weather service has it; their refresh asks the
// service, which decides whether anything is read.
class ServiceWeatherWidgetData final : public WeatherWidgetData {
public:
    ServiceWeatherWidgetData()
    {
        WeatherService& service = WeatherService::shared();
        const auto republish = [this, weak = std::weak_ptr<int>(alive_)](auto&&) {
            // Told before the service's value changes: read it on a later turn.
            postToMain([this, weak] {
                if (!weak.lock())
                    return;
                const WeatherService& weather = WeatherService::shared();
                publish(weather.snapshot().get(), weather.isLoading().get(), weather.lastErrorDescription().get());
            });
        };
        service.snapshot().publisher().sink(republish).storeIn(cancellables_);
        service.isLoading().publisher().sink(republish).storeIn(cancellables_);
        service.lastErrorDescription().publisher().sink(republish).storeIn(cancellables_);
    }
    void refresh() override { WeatherService::shared().refreshWeather(false); }

private:
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    CancellableSet cancellables_;
};

} // namespace

void installWidgetTiles()
{
    TileWidgetFace::setSource(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Palvo/WidgetTiles/WidgetFaceView.qml")));
    WidgetExpansionWindowController::install([] { return WidgetExpansionWindow::make(); });
    SharedInstances::install<WeatherWidgetData>(std::make_unique<ServiceWeatherWidgetData>());
}

} // namespace palvo
