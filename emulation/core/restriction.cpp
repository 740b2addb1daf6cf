/*
 * Decides whether the properties of a row satisfy an SRestriction. copyNode first checks the
 * caller's tree and copies it into owned nodes, then evaluate walks those nodes against a
 * PropertyBag and relies on the checks already made. checkRestriction returns the error of that
 * copy, while rowMatches and restrictionPredicate treat a tree that cannot be copied as matching
 * no row. rowMatches copies on each call; restrictionPredicate copies once, which suits testing
 * many rows.
 */
#include "emulation/core/restriction.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

namespace mapiemu {

namespace {

// The parts of an SRestriction the evaluation needs, owned.
struct RestrictionNode {
    ULONG type = RES_AND;
    ULONG relation = 0;  // relop, fuzzy level or relBMR
    ULONG tag = PR_NULL;
    ULONG otherTag = PR_NULL;
    ULONG operand = 0;  // bit mask or size
    // The value to compare with, or the text or bytes a content restriction searches for.
    Property value;
    std::vector<RestrictionNode> children;
};

// ULONG has no negative values, so one bound is enough. RELOP_RE is let through here, but
// relationHolds then answers false for it.
bool isValidRelop(ULONG relop) { return relop <= RELOP_RE; }

// Fills `node` as it goes, so after a failure the tree is incomplete and must not be evaluated.
HRESULT copyNode(const SRestriction& restriction, RestrictionNode& node, int depth) {
    // Deeper than any real caller builds; stops a cyclic restriction.
    if (depth > 64) return MAPI_E_TOO_COMPLEX;
    node.type = restriction.rt;
    switch (restriction.rt) {
    case RES_AND:
    case RES_OR: {
        ULONG count = restriction.rt == RES_AND ? restriction.res.resAnd.cRes : restriction.res.resOr.cRes;
        const SRestriction* list = restriction.rt == RES_AND ? restriction.res.resAnd.lpRes : restriction.res.resOr.lpRes;
        // A null list is fine when the count is zero. Such an AND matches every row and such an OR
        // matches none.
        if (count && !list) return MAPI_E_INVALID_PARAMETER;
        // Sized before the recursion, so the reference to each child stays valid while it is being
        // filled.
        node.children.resize(count);
        for (ULONG i = 0; i < count; ++i) {
            HRESULT result = copyNode(list[i], node.children[i], depth + 1);
            if (FAILED(result)) return result;
        }
        return S_OK;
    }
    case RES_NOT:
        if (!restriction.res.resNot.lpRes) return MAPI_E_INVALID_PARAMETER;
        node.children.resize(1);
        return copyNode(*restriction.res.resNot.lpRes, node.children[0], depth + 1);
    case RES_COMMENT:
        // A comment without an inner restriction is accepted and left childless, which evaluate
        // takes as a match.
        if (!restriction.res.resComment.lpRes) return S_OK;
        node.children.resize(1);
        return copyNode(*restriction.res.resComment.lpRes, node.children[0], depth + 1);
    case RES_CONTENT: {
        const SContentRestriction& content = restriction.res.resContent;
        if (!content.lpProp) return MAPI_E_INVALID_PARAMETER;
        // Dropping the flag lets multi-valued texts and binaries in: PT_MV_STRING8 (0x101E)
        // becomes PT_STRING8 (0x001E). PT_UNICODE is refused as too complex.
        ULONG type = PROP_TYPE(content.ulPropTag) & ~MV_FLAG;
        if (type != PT_STRING8 && type != PT_BINARY) return MAPI_E_TOO_COMPLEX;
        if (!Property::fromValue(*content.lpProp, node.value)) return MAPI_E_INVALID_PARAMETER;
        node.relation = content.ulFuzzyLevel;
        node.tag = content.ulPropTag;
        return S_OK;
    }
    case RES_PROPERTY: {
        const SPropertyRestriction& property = restriction.res.resProperty;
        if (!property.lpProp || !isValidRelop(property.relop)) return MAPI_E_INVALID_PARAMETER;
        // The value keeps its own type, which is not compared with ulPropTag here. If it differs
        // from the type in the row, compareProperties fails and the row does not match.
        if (!Property::fromValue(*property.lpProp, node.value)) return MAPI_E_INVALID_PARAMETER;
        node.relation = property.relop;
        node.tag = property.ulPropTag;
        return S_OK;
    }
    case RES_COMPAREPROPS:
        if (!isValidRelop(restriction.res.resCompareProps.relop)) return MAPI_E_INVALID_PARAMETER;
        node.relation = restriction.res.resCompareProps.relop;
        node.tag = restriction.res.resCompareProps.ulPropTag1;
        node.otherTag = restriction.res.resCompareProps.ulPropTag2;
        return S_OK;
    case RES_BITMASK:
        if (restriction.res.resBitMask.relBMR > BMR_NEZ) return MAPI_E_INVALID_PARAMETER;
        node.relation = restriction.res.resBitMask.relBMR;
        node.tag = restriction.res.resBitMask.ulPropTag;
        node.operand = restriction.res.resBitMask.ulMask;
        return S_OK;
    case RES_SIZE:
        if (!isValidRelop(restriction.res.resSize.relop)) return MAPI_E_INVALID_PARAMETER;
        node.relation = restriction.res.resSize.relop;
        node.tag = restriction.res.resSize.ulPropTag;
        node.operand = restriction.res.resSize.cb;
        return S_OK;
    case RES_EXIST:
        node.tag = restriction.res.resExist.ulPropTag;
        return S_OK;
    default:
        return MAPI_E_TOO_COMPLEX;
    }
}

// The property a restriction looks at, when the row has it.
const Property* presentProperty(const PropertyBag& row, ULONG tag) {
    const Property* property = row.find(tag);
    // A stored error says that the value cannot be given out, so restrictions treat it like an
    // absent property.
    if (!property || PROP_TYPE(property->tag) == PT_ERROR) return nullptr;
    return property;
}

std::string foldedCase(std::string text) {
    // tolower is undefined for negative arguments, and plain char may be signed, hence the detour
    // through unsigned char. Folding goes byte by byte.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool contentMatches(const std::string& candidate, const std::string& pattern, ULONG fuzzyLevel) {
    // FL_LOOSE has no wider meaning here than ignoring case.
    bool ignoreCase = fuzzyLevel & (FL_IGNORECASE | FL_LOOSE);
    std::string text = ignoreCase ? foldedCase(candidate) : candidate;
    std::string wanted = ignoreCase ? foldedCase(pattern) : pattern;
    // The low 16 bits select the kind of match and the flags sit above them. FL_PREFIX with
    // FL_IGNORECASE and the pattern "re:" accepts "RE: Hello".
    switch (fuzzyLevel & 0xFFFF) {
    case FL_SUBSTRING:
        return text.find(wanted) != std::string::npos;
    case FL_PREFIX:
        // compare stops at the end of the text, so a text shorter than the pattern is unequal. An
        // empty pattern matches any text here and as a substring.
        return text.compare(0, wanted.size(), wanted) == 0;
    default:
        return text == wanted;
    }
}

// Only the sign of `order` counts: negative means that the left side, the row's property, comes
// first.
bool relationHolds(ULONG relop, int order) {
    switch (relop) {
    case RELOP_LT:
        return order < 0;
    case RELOP_LE:
        return order <= 0;
    case RELOP_GT:
        return order > 0;
    case RELOP_GE:
        return order >= 0;
    case RELOP_EQ:
        return order == 0;
    case RELOP_NE:
        return order != 0;
    default:
        return false;  // RELOP_RE: no regular expressions here
    }
}

ULONG sizeOf(const Property& property) {
    switch (PROP_TYPE(property.tag)) {
    case PT_STRING8:
        // The NUL counts towards a text's size, so "abc" measures 4, although `bytes` holds 3.
        return static_cast<ULONG>(property.bytes.size() + 1);
    case PT_BINARY:
    case PT_CLSID:
        return static_cast<ULONG>(property.bytes.size());
    case PT_I2:
    case PT_BOOLEAN:
        return 2;
    case PT_LONG:
    case PT_ERROR:
    case PT_R4:
        return 4;
    default:
        return 8;
    }
}

bool evaluate(const RestrictionNode& node, const PropertyBag& row) {
    switch (node.type) {
    case RES_AND:
        return std::all_of(node.children.begin(), node.children.end(),
                           [&](const RestrictionNode& child) { return evaluate(child, row); });
    case RES_OR:
        return std::any_of(node.children.begin(), node.children.end(),
                           [&](const RestrictionNode& child) { return evaluate(child, row); });
    case RES_NOT:
        // The child exists because copyNode refuses a NOT without one. A missing property makes
        // most inner tests false, so NOT around "size > 5" also matches rows that lack the
        // property.
        return !evaluate(node.children[0], row);
    case RES_COMMENT:
        return node.children.empty() || evaluate(node.children[0], row);
    case RES_CONTENT: {
        const Property* property = presentProperty(row, node.tag);
        if (!property) return false;
        // One matching value out of several is enough.
        if (PROP_TYPE(property->tag) & MV_FLAG)
            return std::any_of(property->values.begin(), property->values.end(), [&](const std::string& value) {
                return contentMatches(value, node.value.bytes, node.relation);
            });
        return contentMatches(property->bytes, node.value.bytes, node.relation);
    }
    case RES_PROPERTY: {
        const Property* property = presentProperty(row, node.tag);
        int order = 0;
        // The order of the tests matters: `order` means something only after compareProperties has
        // succeeded. An absent property fails even RELOP_NE.
        return property && compareProperties(*property, node.value, order) && relationHolds(node.relation, order);
    }
    case RES_COMPAREPROPS: {
        const Property* left = presentProperty(row, node.tag);
        const Property* right = presentProperty(row, node.otherTag);
        int order = 0;
        return left && right && compareProperties(*left, *right, order) && relationHolds(node.relation, order);
    }
    case RES_BITMASK: {
        const Property* property = presentProperty(row, node.tag);
        if (!property) return false;
        // A value of 5 with mask 4 has a bit set, so BMR_NEZ holds and BMR_EQZ does not. An absent
        // property has already failed both.
        bool anySet = (static_cast<ULONG>(property->number) & node.operand) != 0;
        return node.relation == BMR_NEZ ? anySet : !anySet;
    }
    case RES_SIZE: {
        const Property* property = presentProperty(row, node.tag);
        if (!property) return false;
        ULONG size = sizeOf(*property);
        // Expressed as a sign for relationHolds: a size of 4 against an operand of 10 gives -1, so
        // RELOP_LT holds.
        int order = size < node.operand ? -1 : size > node.operand ? 1 : 0;
        return relationHolds(node.relation, order);
    }
    case RES_EXIST:
        return presentProperty(row, node.tag) != nullptr;
    default:
        return false;
    }
}

double realOf(const Property& property) {
    double value;
    // Undoes the way Property::fromValue stores doubles and widened floats. A numeric conversion
    // of `number` would give a meaningless value.
    std::memcpy(&value, &property.number, sizeof value);
    return value;
}

template <class Value>
int orderOf(const Value& left, const Value& right) {
    return left < right ? -1 : right < left ? 1 : 0;
}

}  // namespace

HRESULT checkRestriction(const SRestriction& restriction) {
    RestrictionNode node;
    return copyNode(restriction, node, 0);
}

bool rowMatches(const PropertyBag& row, const SRestriction& restriction) {
    RestrictionNode node;
    if (FAILED(copyNode(restriction, node, 0))) return false;
    return evaluate(node, row);
}

RowPredicate restrictionPredicate(const SRestriction& restriction) {
    // The tree is owned and shared, so the predicate can outlive the caller's SRestriction, and
    // copies of it use the same nodes, which evaluate only reads.
    auto node = std::make_shared<RestrictionNode>();
    if (FAILED(copyNode(restriction, *node, 0))) return [](const PropertyBag&) { return false; };
    return [node](const PropertyBag& row) { return evaluate(*node, row); };
}

bool compareProperties(const Property& left, const Property& right, int& order) {
    ULONG type = PROP_TYPE(left.tag);
    // Nothing is converted between types: a PT_I2 of 5 and a PT_LONG of 5 are not comparable.
    // `order` is left as it was whenever false is returned.
    if (type != PROP_TYPE(right.tag)) return false;
    switch (type) {
    case PT_I2:
    case PT_LONG:
    case PT_BOOLEAN:
    case PT_I8:
    case PT_CURRENCY:
    case PT_ERROR:
        order = orderOf(left.number, right.number);
        return true;
    case PT_SYSTIME:
        order = orderOf(left.time, right.time);
        return true;
    case PT_DOUBLE:
    case PT_APPTIME:
    case PT_R4:
        order = orderOf(realOf(left), realOf(right));
        return true;
    case PT_STRING8:
        // Texts are compared without regard to case, so "Inbox" equals "INBOX" under RELOP_EQ.
        order = orderOf(foldedCase(left.bytes), foldedCase(right.bytes));
        return true;
    case PT_BINARY:
    case PT_CLSID:
        // std::string compares bytes as unsigned, so 0x80 sorts after 0x7F, and a value that is a
        // prefix of another sorts first.
        order = orderOf(left.bytes, right.bytes);
        return true;
    // Types with no order here, such as the multi-valued ones, make the property and compare
    // restrictions false.
    default:
        return false;
    }
}

}  // namespace mapiemu
