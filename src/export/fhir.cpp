// The FHIR R4 transaction Bundle of readings, entry by entry.
#include "export/fhir.h"

#include "export/fields.h"
#include "export/nightscout.h"
#include "export/ident.h"

const char kFhirReadingSystem[] = "https://glytab.example.org/fhir/reading";
const char kFhirMeterSystem[] = "https://glytab.example.org/fhir/meter";
const char kFhirPatientSystem[] = "https://glytab.example.org/fhir/patient";
static const char EventSystem[] = "https://glytab.example.org/fhir/CodeSystem/profile-event";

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
    return "{\"fullUrl\":" + Str(fullUrl) + ",\"resource\":" + resource +
           ",\"request\":{\"method\":\"POST\",\"url\":\"" + type +
           "\",\"ifNoneExist\":" + Str("identifier=" + system + "|" + value) + "}}";
}

static std::string Identifier(const std::string& system, const std::string& value)
{
    return "[{\"system\":" + Str(system) + ",\"value\":" + Str(value) + "}]";
}

std::string FhirDocStart(FhirDoc* d, const FhirPatient& p)
{
    std::string id = p.id.empty() ? "unknown" : p.id;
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
    return "{\"resourceType\":\"Bundle\",\"type\":\"transaction\",\"entry\":[\n" +
           Entry(d->patientUrl, "Patient", kFhirPatientSystem, id, pat);
}

bool FhirTakes(const Reading& r) { return r.kind == RdGlucose || r.kind == RdHigh; }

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

static std::string Quantity(bool mmol, const std::string& value, const char* comparator)
{
    const char* unit = mmol ? "mmol/L" : "mg/dL";
    std::string o = "{\"value\":" + value;
    if (comparator)
        o += std::string(",\"comparator\":\"") + comparator + "\"";
    return o + ",\"unit\":\"" + unit + "\",\"system\":\"http://unitsofmeasure.org\",\"code\":\"" +
           unit + "\"}";
}

static std::string Observation(const Reading& r, const std::string& uuid, const ExportTime& t,
                               const std::string& patientUrl)
{
    // a value shown in mmol/L stays so unless a download in mg/dL showed it
    bool mmol = r.mmol && !(r.kind == RdGlucose && r.mgdlKnown);
    const char* loinc = mmol ? "14743-9" : "41653-7";
    const char* name = mmol ? "Glucose [Moles/volume] in Capillary blood by Glucometer"
                            : "Glucose [Mass/volume] in Capillary blood by Glucometer";
    std::string value =
        r.kind == RdHigh
            ? Quantity(mmol, mmol ? "33.3" : "600", ">")
            : Quantity(mmol, mmol ? Num("%.1f", r.value) : Num("%.0f", r.mgdl), nullptr);
    std::string o =
        "{\"resourceType\":\"Observation\",\"identifier\":" + Identifier(kFhirReadingSystem, uuid) +
        ",\"status\":\"final\",\"category\":[{\"coding\":[{\"system\":\"http://"
        "terminology.hl7.org/CodeSystem/observation-category\",\"code\":\"laboratory\","
        "\"display\":\"Laboratory\"}]}],\"code\":{\"coding\":[{\"system\":\"http://loinc.org\","
        "\"code\":\"" +
        loinc + "\",\"display\":\"" + name + "\"}]},\"subject\":{\"reference\":" + Str(patientUrl) +
        "},\"effectiveDateTime\":" + Str(IsoTime(t)) + ",\"valueQuantity\":" + value +
        ",\"device\":{\"reference\":" + Str(DeviceUrl(r.serial)) + "}";
    const char* event = EventText(r.profile, r.event);
    if (*event)
        o += ",\"component\":[{\"code\":{\"coding\":[{\"system\":\"" + std::string(EventSystem) +
             "\",\"code\":\"event\",\"display\":\"Profile event\"}]},"
             "\"valueCodeableConcept\":{\"coding\":[{\"system\":\"" +
             EventSystem + "\",\"code\":\"" + std::to_string(r.event) +
             "\",\"display\":" + Str(event) + "}],\"text\":" + Str(event) + "}}]";
    return o + "}";
}

std::string FhirDocReading(FhirDoc* d, const Reading& r, const ExportTime& t)
{
    if (!FhirTakes(r))
        return "";
    std::string o;
    if (d->devices.insert(r.serial).second)
        o += ",\n" + Device(r);
    int first = TakeCopies(&d->copies, r);
    for (int c = 0; c < (r.times > 0 ? r.times : 1); ++c) {
        std::string uuid = ReadingUuid(r, first + c);
        ++d->observations;
        o += ",\n" + Entry("urn:uuid:" + uuid, "Observation", kFhirReadingSystem, uuid,
                           Observation(r, uuid, t, d->patientUrl));
    }
    return o;
}

std::string FhirDocEnd(FhirDoc*) { return "\n]}\n"; }

std::string FhirOfReadings(const std::vector<Reading>& readings, const FhirPatient& p,
                           std::string* left)
{
    FhirDoc d;
    std::string o = FhirDocStart(&d, p);
    int leftOut[RdCarb + 1] = {};
    for (size_t i = readings.size(); i-- > 0;) {
        const Reading& r = readings[i];
        if (FhirTakes(r))
            o += FhirDocReading(&d, r, ExportTimeOf(r, true));
        else if (r.kind >= 0 && r.kind <= RdCarb)
            ++leftOut[r.kind];
    }
    *left = NsLeftText(leftOut);
    return o + FhirDocEnd(&d);
}
