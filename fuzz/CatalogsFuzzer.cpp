// The action and menu catalogs: documents of action packages that anyone may write.
// The first byte picks the document kind.
#include "actions/CatalogModel.h"
#include "foundation/Json.h"
#include "fuzz/FuzzSupport.h"

using namespace palvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes = fuzzBytes(data + 1, size - 1);
    try {
        if (data[0] % 2 == 0)
            (void)CatalogActionsDocument::fromJson(bytes);
        else
            (void)CatalogMenusDocument::fromJson(bytes);
    } catch (const JsonError&) {
    }
    return 0;
}
