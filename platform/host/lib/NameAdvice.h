// The merge patch between two cases, which the names a refusal offers
// are given as (NameAdvice.cpp).
#pragma once

#include <nlohmann/json.hpp>

namespace qvhost {

// The merge patch (RFC 7396) that makes `from` into `to`.
nlohmann::json MergePatchBetween(const nlohmann::json& from, const nlohmann::json& to);

}  // namespace qvhost
