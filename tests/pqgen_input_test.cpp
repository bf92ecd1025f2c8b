#include <gmock/gmock.h>

#include "tests/pqgen_fixture.h"

namespace pqgen_test {
namespace {}  // namespace
}  // namespace pqgen_test
