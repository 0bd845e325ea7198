// The FHIR R4 transaction Bundle of readings, entry by entry.
#include "export/fhir.h"

#include "export/fields.h"
#include "export/nightscout.h"
#include "export/ident.h"
#include "reading/flag.h"

const char kFhirReadingSystem[] = "https://glytab.example.org/fhir/reading";
const char kFhirMeterSystem[] = "https://glytab.example.org/fhir/meter";
const char kFhirPatientSystem[] = "https://glytab.example.org/fhir/patient";
static const char EventSystem[] = "https://glytab.example.org/fhir/CodeSystem/profile-event";

// AsciiOnly runs first and turns every control or non-ASCII byte into '?', so the quote and the
// backslash are the only characters left that JSON needs escaped: a"b comes out as "a\"b".
static std::string Str(const std::string& s)
{
    std::string o = "\"";
    for (char c : AsciiOnly(s)) {
        if (c == '"' || c == '\\')
            o += '\\';
        o += c;
    }
    return o + "\"";
}

// A transaction entry that creates the resource unless one with its
// identifier is there already.
static std::string Entry(const std::string& fullUrl, const char* type, const std::string& system,
                         const std::string& value, const std::string& resource)
{
    // resource and type are pasted in as they stand, so resource must already be a finished JSON
    // object. Only the URL and the search text pass through Str.
    return "{\"fullUrl\":" + Str(fullUrl) + ",\"resource\":" + resource +
           ",\"request\":{\"method\":\"POST\",\"url\":\"" + type +
           "\",\"ifNoneExist\":" + Str("identifier=" + system + "|" + value) + "}}";
}

// The system and value given here must be the ones Entry puts in ifNoneExist: a server finds the
// earlier resource by this identifier, and a mismatch would make a second one at every upload.
static std::string Identifier(const std::string& system, const std::string& value)
{
    return "[{\"system\":" + Str(system) + ",\"value\":" + Str(value) + "}]";
}

// Call this before any FhirDocReading: it sets the patientUrl that every later resource refers to,
// and clears the devices, copies and count, so one FhirDoc can serve for another Bundle.
std::string FhirDocStart(FhirDoc* d, const FhirPatient& p)
{
    // Without an id the Patient is identified as "unknown", so all such exports sent to one server
    // meet in a single Patient.
    std::string id = p.id.empty() ? "unknown" : p.id;
    // Made from the id alone, so the same id gives the same fullUrl in every Bundle. In a
    // transaction the server replaces references to it with the resource created or found.
    d->patientUrl = "urn:uuid:" + NameUuid(kReadingUuidNamespace, "patient|" + id);
    d->devices.clear();
    d->copies = CopyCounter{};
    d->observations = 0;
    std::string pat =
        "{\"resourceType\":\"Patient\",\"identifier\":" + Identifier(kFhirPatientSystem, id);
    if (!p.name.empty())
        pat += ",\"name\":[{\"text\":" + Str(p.name) + "}]";
    if (!p.born.empty())
        pat += ",\"birthDate\":" + Str(p.born);
    pat += "}";
    // The entry array is left open for FhirDocEnd to close. The Patient always stands first, which
    // is why each later entry can begin with a comma unasked.
    return "{\"resourceType\":\"Bundle\",\"type\":\"transaction\",\"entry\":[\n" +
           Entry(d->patientUrl, "Patient", kFhirPatientSystem, id, pat);
}

static bool FhirKind(const Reading& r)
{
    return r.kind == RdGlucose || r.kind == RdHigh || r.kind == RdInsulin || r.kind == RdBolus ||
           r.kind == RdCarb;
}

// With FhirSetAside this splits the kinds of FhirKind by the flag: at most one of the two is true,
// and both are false for any other kind.
bool FhirTakes(const Reading& r) { return FhirKind(r) && r.flag == FlagNone; }

bool FhirSetAside(const Reading& r) { return FhirKind(r) && r.flag != FlagNone; }

// Worked out afresh from the serial wherever it is needed, so the Device entry and the readings
// that refer to it agree without a lookup. The "device|" prefix keeps a serial apart from a
// patient id of the same text.
static std::string DeviceUrl(const std::string& serial)
{
    return "urn:uuid:" + NameUuid(kReadingUuidNamespace, "device|" + serial);
}

static std::string Device(const Reading& r)
{
    std::string o =
        "{\"resourceType\":\"Device\",\"identifier\":" + Identifier(kFhirMeterSystem, r.serial) +
        ",\"manufacturer\":\"LifeScan\",\"serialNumber\":" + Str(r.serial) +
        ",\"deviceName\":[{\"name\":" + Str(r.profile ? "One Touch Profile" : "One Touch II") +
        ",\"type\":\"model-name\"}],\"modelNumber\":" +
        Str(r.profile ? "Profile" : "One Touch II") + "}";
    return Entry(DeviceUrl(r.serial), "Device", kFhirMeterSystem, r.serial, o);
}

// value is written without quotes, as a JSON number, so it has to be plain digits such as Num
// gives. unit serves as both the label and the UCUM code and must be valid as the latter, hence
// "[IU]" for insulin units.
static std::string Quantity(const std::string& value, const char* comparator, const char* unit)
{
    std::string o = "{\"value\":" + value;
    if (comparator)
        o += std::string(",\"comparator\":\"") + comparator + "\"";
    return o + ",\"unit\":\"" + unit + "\",\"system\":\"http://unitsofmeasure.org\",\"code\":\"" +
           unit + "\"}";
}

// Nothing is escaped here: pass only constants without quotes or backslashes.
static std::string Coding(const char* system, const char* code, const char* display)
{
    return std::string("{\"coding\":[{\"system\":\"") + system + "\",\"code\":\"" + code +
           "\",\"display\":\"" + display + "\"}]}";
}

static const char CategorySystem[] = "http://terminology.hl7.org/CodeSystem/observation-category";

// The identifier, subject and time every resource of a reading begins with.
static std::string Head(const char* type, const std::string& uuid, const ExportTime& t,
                        const std::string& patientUrl, const char* status)
{
    // The object is left open: the caller adds its own fields and the closing brace. Observation
    // and MedicationAdministration both call their time effectiveDateTime in R4, which lets them
    // share this.
    return std::string("{\"resourceType\":\"") + type +
           "\",\"identifier\":" + Identifier(kFhirReadingSystem, uuid) + ",\"status\":\"" + status +
           "\",\"subject\":{\"reference\":" + Str(patientUrl) +
           "},\"effectiveDateTime\":" + Str(IsoTime(t));
}

// The Profile's event of a glucose or carbohydrate record, as a component.
static std::string EventComponent(const Reading& r)
{
    const char* event = EventText(r.profile, r.event);
    // No event means no component at all, since FHIR JSON does not allow an empty array.
    if (!*event)
        return "";
    return ",\"component\":[{\"code\":" + Coding(EventSystem, "event", "Profile event") +
           ",\"valueCodeableConcept\":{\"coding\":[{\"system\":\"" + EventSystem +
           "\",\"code\":\"" + std::to_string(r.event) + "\",\"display\":" + Str(event) +
           "}],\"text\":" + Str(event) + "}}]";
}

static std::string Observation(const Reading& r, const std::string& uuid, const ExportTime& t,
                               const std::string& patientUrl)
{
    std::string o = Head("Observation", uuid, t, patientUrl, "final");
    if (r.kind == RdCarb) {
        // R4 has no category for what was eaten: social history is the
        // one that covers the patient's diet
        o += ",\"category\":[" + Coding(CategorySystem, "social-history", "Social History") +
             "],\"code\":" + Coding("http://loinc.org", "9059-7", "Carbohydrate intake Estimated") +
             ",\"valueQuantity\":" + Quantity(Num("%.0f", r.amount), nullptr, "g");
    } else {
        // a value shown in mmol/L stays so unless a download in mg/dL
        // showed it; a HIGH is above the top of the units it was shown in
        bool mmol = r.mmol && !(r.kind == RdGlucose && r.mgdlKnown);
        const char* unit = mmol ? "mmol/L" : "mg/dL";
        // A HIGH has no measured number, so the limit is sent with the comparator ">": above 600
        // mg/dL, or 33.3 mmol/L (600 / 18). A glucose value shown as 5.5 mmol/L goes out as 5.5,
        // but as 99 mg/dL when mgdlKnown is set and mgdl is 99.
        std::string value =
            r.kind == RdHigh
                ? Quantity(mmol ? "33.3" : "600", ">", unit)
                : Quantity(mmol ? Num("%.1f", r.value) : Num("%.0f", r.mgdl), nullptr, unit);
        // The LOINC code has to change with the unit: one stands for moles per volume, the other
        // for mass per volume.
        o += ",\"category\":[" + Coding(CategorySystem, "laboratory", "Laboratory") +
             "],\"code\":" +
             (mmol ? Coding("http://loinc.org", "14743-9",
                            "Glucose [Moles/volume] in Capillary blood by Glucometer")
                   : Coding("http://loinc.org", "41653-7",
                            "Glucose [Mass/volume] in Capillary blood by Glucometer")) +
             ",\"valueQuantity\":" + value;
    }
    return o + ",\"device\":{\"reference\":" + Str(DeviceUrl(r.serial)) + "}" + EventComponent(r) +
           "}";
}

// An insulin or bolus record: a dose given. The medication is what the
// meter knows of it, its insulin type, as text: the meter has no code.
static std::string Administration(const Reading& r, const std::string& uuid, const ExportTime& t,
                                  const std::string& patientUrl)
{
    // A bolus gives "Insulin (Bolus)", an insulin record of type 12 "Insulin (type 12)".
    std::string o =
        Head("MedicationAdministration", uuid, t, patientUrl, "completed") +
        ",\"medicationCodeableConcept\":{\"text\":" + Str("Insulin (" + InsulinColumn(r) + ")") +
        "}";
    // MedicationAdministration has no component element, so the event goes into a note instead.
    const char* event = EventText(r.profile, r.event);
    if (*event)
        o += ",\"note\":[{\"text\":" + Str(std::string("Profile event: ") + event) + "}]";
    return o +
           ",\"dosage\":{\"dose\":" + Quantity(Num(AmountFormat(r), r.amount), nullptr, "[IU]") +
           "}}";
}

std::string FhirDocReading(FhirDoc* d, const Reading& r, const ExportTime& t)
{
    // This test comes before anything is written. If a set-aside reading took copy 0, the next of
    // its group still gets copy 1, the identifier it had before the flag was set.
    if (FhirSetAside(r)) {
        // counted, so that the readings of its group keep their copies
        TakeCopies(&d->copies, r);
        return "";
    }
    if (!FhirTakes(r))
        return "";
    std::string o;
    // insert reports true only for a serial not yet in the set, so the Device comes just before
    // its meter's first written reading. A meter with nothing but set-aside readings gets none.
    if (d->devices.insert(r.serial).second)
        o += ",\n" + Device(r);
    int first = TakeCopies(&d->copies, r);
    // A times of 0 or less counts as one copy, the same rule as in TakeCopies; if the two
    // differed, copy numbers would overlap or skip. With first 2 and times 3 the copies are 2, 3
    // and 4.
    for (int c = 0; c < (r.times > 0 ? r.times : 1); ++c) {
        std::string uuid = ReadingUuid(r, first + c);
        ++d->observations;
        bool dose = r.kind == RdInsulin || r.kind == RdBolus;
        o += ",\n" + Entry("urn:uuid:" + uuid, FhirResourceOf(r), kFhirReadingSystem, uuid,
                           dose ? Administration(r, uuid, t, d->patientUrl)
                                : Observation(r, uuid, t, d->patientUrl));
    }
    return o;
}

// Must choose as FhirDocReading's dose does: this name becomes the request's URL, and the resource
// posted there has to be of that type.
const char* FhirResourceOf(const Reading& r)
{
    return r.kind == RdInsulin || r.kind == RdBolus ? "MedicationAdministration" : "Observation";
}

FhirPatient FhirPatientOf(const HistPerson& p)
{
    // Without a clinic identifier the id depends on the name alone: the same name gives the same
    // id at each export, a changed spelling another one.
    std::string id =
        !p.ident.empty() ? p.ident : NameUuid(kReadingUuidNamespace, "person|" + p.name);
    return FhirPatient{p.name, p.born, id};
}

std::string FhirDocEnd(FhirDoc*) { return "\n]}\n"; }

std::string FhirOfReadings(const std::vector<Reading>& readings, const FhirPatient& p,
                           std::string* left)
{
    FhirDoc d;
    std::string o = FhirDocStart(&d, p);
    // Indexed by kind, so it needs RdCarb + 1 places; the range test in the loop below keeps any
    // other kind value from writing outside it.
    int leftOut[RdCarb + 1] = {}, setAside = 0;
    // The test comes before the decrement, so i runs from size - 1 down to 0 and an empty list is
    // skipped without the unsigned index wrapping. Going backwards turns newest first into the
    // time order that the copy numbering expects.
    for (size_t i = readings.size(); i-- > 0;) {
        const Reading& r = readings[i];
        int times = r.times > 0 ? r.times : 1;
        // Set-aside readings are fed too, though they add no text, to move the copy count on.
        if (FhirTakes(r) || FhirSetAside(r))
            o += FhirDocReading(&d, r, ExportTimeOf(r, true));
        if (FhirSetAside(r))
            setAside += times;
        else if (!FhirTakes(r) && r.kind >= 0 && r.kind <= RdCarb)
            leftOut[r.kind] += times;
    }
    *left = LeftOutText(leftOut, setAside);
    return o + FhirDocEnd(&d);
}
