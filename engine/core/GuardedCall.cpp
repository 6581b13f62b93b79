/*
 * Rethrows the exception being handled to sort it by type; with none being handled, the bare throw
 * would end the program.
 */
#include "engine/core/GuardedCall.h"

#include <exception>

#include "engine/core/ScriptError.h"

namespace salvo {

CaughtError describeCurrentError() {
    try {
        throw;
    } catch (const ScriptError& error) {
        return {error.kind(), error.what()};
    } catch (const std::exception& error) {
        return {"Error", error.what()};
    } catch (...) {
        return {"Error", "unknown exception"};
    }
}

}  // namespace salvo
