/*
 * Builds the built-in default site list as one text, joining a fixed table of thirteen children's
 * sites in the stored site-list form.
 */
#include "kidmode/modDefaults.h"

QString modDefaults::defaultWebsites()
{
    struct Site { const char* name; const char* url; const char* pic; };
    static const Site sites[] = {
        {"Cartoon Network", "http://www.cartoonnetwork.com", "CartoonNetwork"},
        {"Crayola", "http://www.crayola.com", "Crayola"},
        {"Disney", "http://www.disney.com", "Disney"},
        {"FunBrain", "http://www.funbrain.com", "FunBrain"},
        {"KidMango", "http://www.kidmango.com", "KidMango"},
        {"Kidz Vidz", "http://www.kidzvidz.com/", "KidzVidz"},
        {"Leading to Reading", "http://www.knowledgekids.ca/kids/leadingtoreading/en/leadingtoreading.htm",
         "LeadingtoReading"},
        {"Nickelodeon", "http://www.nick.com", "Nickelodeon"},
        {"PBSKids", "http://pbskids.org", "PBSKids"},
        {"Poptropica", "http://www.poptropica.com", "Poptropica"},
        {"SesameStreet", "http://www.sesamestreet.org", "SesameStreet"},
        {"Starfall", "http://www.starfall.com", "Starfall"},
        {"ZuiTube", "http://www.zuitube.com", "ZuiTube"},
    };
    QString text;
    for (const Site& s : sites) {
        text += QLatin1String(s.name) + QLatin1Char('|') + QLatin1String(s.url)
            + QLatin1String("|True|True|True|True|True|Local,") + QLatin1String(s.pic)
            + QLatin1String("|False*^*");
    }
    return text;
}
