#include "controller/error_text.h"

#include "service/gateway/api_exception.h"
#include "utils/json_read.h"
#include "utils/log.h"
#include "utils/with_timeout.h"

namespace corvane {

QString errorText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& e) {
        return e.message();
    } catch (const JsonTypeError& e) {
        // Which member failed helps a developer; the screen gets the app's own text.
        qCDebug(lcApi).noquote() << "[API] leitura recusada:" << QString::fromStdString(e.detail());
        return QString::fromUtf8(e.what());
    } catch (const TimeLimitError& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QString::fromUtf8(ApiException::kUnexpected);
    }
}

}  // namespace corvane
