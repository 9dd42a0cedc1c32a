#pragma once

#include "foundation/PropertyList.h"
#include "foundation/UserDefaults.h"

#include <QString>

#include <memory>

namespace palvo::test {

// Storage whose writes of one domain fail while `refusing` is on (a read-only or full
// disk): what was written there never reaches what is read. Every other domain, and
// every read, goes to `inner`.
class LosingWritesStorage final : public DefaultsStorage {
public:
    LosingWritesStorage(std::shared_ptr<DefaultsStorage> inner, QString domain, bool refusing = false)
        : refusing(refusing)
        , inner_(std::move(inner))
        , domain_(std::move(domain))
    {
    }
    PlistValue::Dictionary load(const QString& domain) override { return inner_->load(domain); }
    bool save(const QString& domain, const PlistValue::Dictionary& values) override
    {
        if (refusing && domain == domain_)
            return false;
        return inner_->save(domain, values);
    }

    bool refusing;

private:
    std::shared_ptr<DefaultsStorage> inner_;
    QString domain_;
};

} // namespace palvo::test
