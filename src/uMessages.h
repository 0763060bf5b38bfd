/*
 * Gathers the French wording of the log, the reports, the window and the command-line tool as
 * inline constants, one object each for the whole program. Some texts are whole, some have
 * numbered places for arg(), and some are pieces whose edge spaces serve to join them to others.
 * Several are made to nest, a cause inside a sentence for instance, which governs their capitals
 * and full stops. Changing a place, an edge space or the end of a text therefore affects the
 * messages built from it.
 */
#pragma once

#include <QString>
#include <QStringList>

// Every text the program shows, once. %1, %2: QString::arg() places.

// Log of a conversion run
inline const QString SSourceFile = QStringLiteral("Fichier source : ");
// The steps of a run come in pairs, one line as the step begins and one when it is done.
inline const QString SReading = QStringLiteral("- Lecture du fichier...");
inline const QString SReadingDone = QStringLiteral("- Lecture terminée.");
inline const QString SAnalysing = QStringLiteral("- Analyse...");
inline const QString SAnalysingDone = QStringLiteral("- Analyse terminée.");
inline const QString SSaving = QStringLiteral("- Sauvegarde du fichier \"%1\"...");
inline const QString SSavingDone = QStringLiteral("- Sauvegarde terminée.");
inline const QString SSuccess = QStringLiteral("Conversion terminée avec SUCCÈS.");
inline const QString SCancelled
    = QStringLiteral("Conversion annulée à la demande de l'utilisateur.");
// Has no place to fill: the final space is there for what is joined on, and arg() would change
// nothing.
inline const QString SUnknownFormat = QStringLiteral("ERREUR : Format de fichier non reconnu : ");
// The position is that of a byte, not of a character. TLoadResult counts such offsets from 0 at
// the start of the file, mark included.
inline const QString SInvalidUtf8 = QStringLiteral(
    "ERREUR : Le fichier source n'est pas un texte UTF-8 valide : séquence d'octets invalide "
    "à la position %1.");
// The order matters: %1 is the system's code page, %2 the one the text is read in. With 1252 and
// 1251 the second could read "Windows-1251 (cyrillique)".
inline const QString SOtherCodePage
    = QStringLiteral("Le texte n'est pas écrit dans la page de code du système (%1) : il est lu "
                     "en %2.");
// The form without a script: 1252 gives "Windows-1252".
inline const QString SCodePage = QStringLiteral("Windows-%1");
// A code page with its script, as the log names it: "Windows-1251 (cyrillique)".
inline const QString SCodePageOfScript = QStringLiteral("Windows-%1 (%2)");
// These names fit the parentheses of SCodePageOfScript, so they start with a small letter, save
// for "Europe", a proper noun.
inline const QString SThai = QStringLiteral("thaï");
inline const QString SJapanese = QStringLiteral("japonais");
inline const QString SSimplifiedChinese = QStringLiteral("chinois simplifié");
inline const QString SKorean = QStringLiteral("coréen");
inline const QString STraditionalChinese = QStringLiteral("chinois traditionnel");
inline const QString SCentralEuropean = QStringLiteral("Europe centrale");
inline const QString SCyrillic = QStringLiteral("cyrillique");
inline const QString SWesternEuropean = QStringLiteral("Europe occidentale");
inline const QString SGreek = QStringLiteral("grec");
inline const QString STurkish = QStringLiteral("turc");
inline const QString SHebrew = QStringLiteral("hébreu");
inline const QString SArabic = QStringLiteral("arabe");
inline const QString SBaltic = QStringLiteral("balte");
inline const QString SVietnamese = QStringLiteral("vietnamien");
// Worded as a likelihood ("semble être"), so it stays true where the format is only inferred from
// the content.
inline const QString SOtherFormat
    = QStringLiteral("Le fichier source semble être au format %1, que Sublexa ne convertit pas.");
// The arrow is shown because it marks a timing line in WebVTT and SubRip alike.
inline const QString SNoTimingLine
    = QStringLiteral("ERREUR : Le fichier source ne contient aucune ligne de temps (-->).");

// Standard streams of the command-line tool
inline const QString SStandardInput = QStringLiteral("(entrée standard)");
// Can stand where a file name would; the parentheses keep it from being taken for one.
inline const QString SStandardOutput = QStringLiteral("(sortie standard)");

// Name prompt
inline const QString SFileExistsCaption = QStringLiteral("Le fichier \"%1\" existe déjà");
// The capitals tell the user to type the base name alone.
inline const QString SNewNamePrompt = QStringLiteral("Saisissez un nouveau nom SANS extension :");

// Time field report
inline const QString SLineNotConform
    = QStringLiteral("ERREUR : La ligne %1 du fichier source n'est pas conforme aux "
                     "spécifications %2 :");
// The format names fit after "spécifications" in SLineNotConform and after "format" in
// SRepairQuestion, so they carry no article.
inline const QString SFormatVtt = QStringLiteral("WebVTT");
inline const QString SFormatSrt = QStringLiteral("SubRip (.srt)");
// Four pieces make one sentence: this one, SFirstField, STimeField and the field itself give "Les
// millièmes sont erronés dans le 1er champ de temps : 00:00:01,5". The space at the end here is
// what parts "le" from "1er".
inline const QString SMillisecondsWrong = QStringLiteral("Les millièmes sont erronés dans le ");
inline const QString SSecondsWrong = QStringLiteral("Les secondes sont erronées dans le ");
inline const QString SMinutesWrong = QStringLiteral("Les minutes sont erronées dans le ");
inline const QString SHoursWrong = QStringLiteral("Les heures sont erronées dans le ");
// The ordinals have no spaces of their own, since they also fit inside SInField and SFieldMissing,
// where the spaces are already written.
inline const QString SFirstField = QStringLiteral("1er");
inline const QString SSecondField = QStringLiteral("2ème");
// Spaces at both ends: one parts it from the ordinal before, the other from the field's text
// after.
inline const QString STimeField = QStringLiteral(" champ de temps : ");
inline const QString SFurtherTimeError = QStringLiteral("Ligne %1 : %2");
// Closes a list that was cut short: %1 is the number of lines not shown, so 25 wrong lines with 10
// shown would leave 15. The wording is plural.
inline const QString SMoreTimeErrors = QStringLiteral("Et %1 autres lignes de temps erronées.");
// What is wrong with a field, where it is plain, in the words a person mends it by
inline const QString SCauseIs = QStringLiteral("En cause : %1.");
// Nests inside SCauseIs: with SCauseFullStop and SFirstField the result is "En cause : un point à
// la place de la virgule avant les millièmes dans le 1er champ de temps." The causes have no
// capital and no full stop because SCauseIs supplies the frame.
inline const QString SInField = QStringLiteral("%1 dans le %2 champ de temps");
// States a cause shared by the two fields once, and so needs no ordinal.
inline const QString SInBothFields = QStringLiteral("%1 dans les deux champs de temps");
// Names its field itself, so it goes straight into SCauseIs, not through SInField.
inline const QString SFieldMissing = QStringLiteral("le %1 champ de temps manque");
// A fault in SubRip, which writes 00:00:01,000 with a comma.
inline const QString SCauseFullStop
    = QStringLiteral("un point à la place de la virgule avant les millièmes");
// The reverse fault, in WebVTT, which writes 00:00:01.000 with a full stop.
inline const QString SCauseComma
    = QStringLiteral("une virgule à la place du point avant les millièmes");
inline const QString SCauseColon
    = QStringLiteral("deux-points à la place de la virgule avant les millièmes");
inline const QString SCauseSign = QStringLiteral("un signe devant le temps");
// %1 is the value found, such as 60, where a field may go no higher than 59; the same holds for
// the minutes below.
inline const QString SCauseSeconds = QStringLiteral("%1 secondes");
inline const QString SCauseMinutes = QStringLiteral("%1 minutes");
inline const QString SCauseMoreDigits = QStringLiteral("plus de trois chiffres de millièmes");
// Covers a line such as "00:00:01,000x --> ...", where the x stands before the arrow.
inline const QString SCauseAfterStart
    = QStringLiteral("un caractère autre qu'une espace entre les millièmes et la flèche");
// Names a command-line option, so it suits the tool; SRepairQuestion puts the same choice as a
// question. The option is also written in SHelp, and the two must agree.
inline const QString SRepairHint
    = QStringLiteral("Avec --repair, ces champs sont lus comme les lecteurs les lisent.");

// Time fields read as players read them, when the user asks for it
inline const QString SRepairedField = QStringLiteral("Ligne %1 : « %2 » est lu « %3 ».");
// %2 is text from the subtitle file and may itself contain a percent sign and a digit. Filled last
// or together with %1, it is not searched for places again.
inline const QString SCueLeftOut = QStringLiteral(
    "Ligne %1 : le champ de temps est illisible : la réplique « %2 » est laissée de côté.");
// Concerns times below zero: a cue from -3 s to -1 s is over before the video starts, so there is
// nothing to show.
inline const QString SCueBeforeZero = QStringLiteral(
    "Ligne %1 : la réplique « %2 » finit avant le début de la vidéo : elle est laissée de côté.");
inline const QString SMoreRepairs = QStringLiteral("Et %1 autres corrections.");
// The parentheses take a count already put into words, such as "1 champ de temps corrigé".
inline const QString SSuccessRepaired = QStringLiteral("Conversion terminée avec SUCCÈS (%1).");
// One and several have separate texts because noun and participle both change: "1 champ de temps
// corrigé", but "3 champs de temps corrigés". The same goes for the cues left out.
inline const QString SOneFieldRepaired = QStringLiteral("1 champ de temps corrigé");
inline const QString SFieldsRepaired = QStringLiteral("%1 champs de temps corrigés");
inline const QString SOneCueLeftOut = QStringLiteral("1 réplique laissée de côté");
inline const QString SCuesLeftOut = QStringLiteral("%1 répliques laissées de côté");

// Error reports
inline const QString SFieldNumberInvalid
    = QStringLiteral("GetCorrectTime : FieldNumber est invalide : ");
// %1 is the index asked for, not the size of the list: index 3 in a list of three lines, numbered
// 0 to 2, gives "(3)".
inline const QString SListIndexError = QStringLiteral("Index de liste hors limites (%1)");
// %1 is the file name, %2 a reason from the group below. A single arg(name, reason) fills both at
// once. In chained calls a file named "50%1.srt" would take the reason into its own name and leave
// %2 unfilled, since arg() fills the lowest number it finds.
inline const QString SCannotOpen = QStringLiteral("Impossible d'ouvrir le fichier \"%1\". %2");
inline const QString SCannotCreate = QStringLiteral("Impossible de créer le fichier \"%1\". %2");
// Has no place for a file name: %1 is the reason.
inline const QString SCannotWriteLog = QStringLiteral("Impossible d'écrire le journal. %1");
inline const QString SCannotWriteOutput
    = QStringLiteral("Impossible d'écrire sur la sortie standard. %1");

// Reasons given by the system, in the user's language
inline const QString SErrorNotFound = QStringLiteral("Le fichier spécifié est introuvable.");
// For a folder missing on the way to the file, where SErrorNotFound is for the file itself. The
// reasons are whole sentences with a full stop, as they follow one in SCannotOpen and its like.
inline const QString SErrorPathNotFound
    = QStringLiteral("Le chemin d'accès spécifié est introuvable.");
inline const QString SErrorAccessDenied = QStringLiteral("Accès refusé.");
inline const QString SErrorIsFolder = QStringLiteral("Le nom désigne un dossier, pas un fichier.");
inline const QString SErrorDiskFull = QStringLiteral("Espace insuffisant sur le disque.");
inline const QString SErrorFileTooLarge = QStringLiteral("Le fichier est trop volumineux.");
// An expected reason when creating a file, as an existing one is never replaced.
inline const QString SErrorFileExists = QStringLiteral("Le fichier existe.");
inline const QString SErrorInvalidName
    = QStringLiteral("La syntaxe du nom de fichier, de répertoire ou de volume est incorrecte.");
inline const QString SErrorNameTooLong = QStringLiteral("Le nom du fichier est trop long.");
inline const QString SErrorReadOnly = QStringLiteral("Le support est protégé en écriture.");
inline const QString SErrorTooManyLinks
    = QStringLiteral("Trop de liens symboliques dans le chemin d'accès.");
inline const QString SErrorIo = QStringLiteral("Erreur d'entrée/sortie sur le périphérique.");
inline const QString SErrorQuota = QStringLiteral("Quota de disque dépassé.");
inline const QString SErrorNoMemory = QStringLiteral("Mémoire insuffisante.");
// The reader at the other end of a pipe has gone, for instance when the output is piped into a
// program that stops early.
inline const QString SErrorBrokenPipe = QStringLiteral("Le canal de communication a été fermé.");
inline const QString SErrorIsPipe = QStringLiteral("Le nom désigne un tube nommé, pas un fichier.");
inline const QString SErrorIsDevice
    = QStringLiteral("Le nom désigne un périphérique, pas un fichier.");
inline const QString SErrorIsSocket = QStringLiteral("Le nom désigne un socket, pas un fichier.");
inline const QString SErrorInUse = QStringLiteral("Le fichier est utilisé par un autre programme.");
inline const QString SErrorTooManyOpenFiles = QStringLiteral("Trop de fichiers sont ouverts.");
inline const QString SErrorNoDevice
    = QStringLiteral("Le périphérique est introuvable ou n'est pas prêt.");
inline const QString SErrorBadDescriptor
    = QStringLiteral("Le descripteur de fichier est invalide.");
inline const QString SErrorBusy = QStringLiteral("Le fichier ou le périphérique est occupé.");
inline const QString SErrorTryAgain
    = QStringLiteral("La ressource est momentanément indisponible.");
inline const QString SErrorInterrupted = QStringLiteral("L'opération a été interrompue.");
inline const QString SErrorNotSupported
    = QStringLiteral("Opération non prise en charge par ce système de fichiers.");
// A rename cannot cross from one file system to another.
inline const QString SErrorOtherDevice
    = QStringLiteral("Impossible de déplacer le fichier vers un autre système de fichiers.");
inline const QString SErrorTooManyLinksToFile = QStringLiteral("Le fichier a trop de liens.");
inline const QString SErrorNetwork = QStringLiteral("Le partage réseau ne répond plus.");
// For failures that have no sentence of their own above: the number still lets the cause be looked
// up. SErrorOtherNumber does without the detail in parentheses.
inline const QString SErrorOther = QStringLiteral("Erreur système %1 (%2).");
inline const QString SErrorOtherNumber = QStringLiteral("Erreur système %1.");

// Window
inline const QString SApplicationTitle = QStringLiteral("Sublexa");
inline const QString SVersionLine = QStringLiteral("Donationware - Version %1");
inline const QString SOpenDialogTitle
    = QStringLiteral("Sélectionner un fichier de sous-titres à convertir...");
// A Qt file dialog takes the pattern from the parentheses; the words before them are the label.
inline const QString SOpenDialogVtt = QStringLiteral(".vtt (*.vtt)");
inline const QString SOpenDialogSrt = QStringLiteral(".srt (*.srt)");
// The pattern is left to be filled in, and must be one that matches every file.
inline const QString SOpenDialogAll = QStringLiteral("Tous les fichiers (%1)");
inline const QString SDropTooMany
    = QStringLiteral("ERREUR : Vous avez sélectionné %1 fichiers au lieu d'un seul.");
// Starts with a space because it is joined to the end of a shortened line. %1 counts what was
// removed: 5000 characters cut to 1000 give 4000.
inline const QString SLogLineCut = QStringLiteral(" […] (%1 caractères de plus)");
inline const QString SOk = QStringLiteral("OK");
inline const QString SRepairQuestion
    = QStringLiteral("Ces champs de temps ne suivent pas le format %1, mais les lecteurs les "
                     "lisent. Convertir en les lisant comme eux ?");
// The buttons name the action, so they answer SRepairQuestion even when read alone.
inline const QString SConvert = QStringLiteral("Convertir");
inline const QString SCancel = QStringLiteral("Annuler");

// Command-line tool
inline const QString SHelp = QStringLiteral(
    "Utilisation : sublexa-convert [OPTION]... FICHIER...\n"
    "   ou : sublexa-convert --from FORMAT -\n"
    "Convertit chaque FICHIER de sous-titres du format WebVTT (.vtt) vers le format SubRip\n"
    "(.srt), ou inversement selon son extension, et écrit le résultat à côté de la source,\n"
    "sous le même nom avec l'autre extension.\n"
    "\n"
    "  -              lit l'entrée standard et écrit sur la sortie standard ;\n"
    "                 le journal va alors sur la sortie d'erreur\n"
    "  --from FORMAT  format de l'entrée standard : vtt ou srt\n"
    "  --encoding CP  lit le texte sans marque d'ordre des octets dans la page de code CP\n"
    "                 (1251, cp1251, windows-1251...) ; auto, par défaut, la reconnaît\n"
    "                 quand le texte est manifestement écrit dans une autre écriture\n"
    "  --keep-both    quand le fichier de sortie existe déjà, prend le premier nom libre,\n"
    "                 comme Windows nomme une copie : « nom (2).srt », « nom (3).srt »...\n"
    "  --repair       lit les champs de temps mal formés comme les lecteurs les lisent\n"
    "                 (« 00:00:28.967 » en SubRip, 60 secondes...), chaque correction\n"
    "                 écrite au journal ; une réplique dont aucun ne lit la ligne de temps\n"
    "                 est laissée de côté\n"
    "  --help         affiche cette aide et quitte\n"
    "  --version      affiche la version et quitte\n"
    "\n"
    "Quand le fichier de sortie existe déjà, un nouveau nom est demandé sur le terminal ;\n"
    "si l'entrée standard n'est pas un terminal, ce fichier n'est pas converti (sauf avec\n"
    "--keep-both). Aucun fichier n'est jamais remplacé.\n"
    "\n"
    "Code de sortie : 0 si tous les fichiers ont été convertis, 1 sinon, 2 en cas d'erreur\n"
    "d'utilisation.\n");
// %1 opens the sentence and must be a clause without a full stop; SFileExistsCaption, once filled,
// fits.
inline const QString SNoTerminalToAsk = QStringLiteral(
    "%1, et sans terminal aucun autre nom ne peut être demandé : ce fichier n'est pas converti "
    "(--keep-both prend le premier nom libre).");
// %1 is the name without its extension, which follows the number: "nom" and 2 lead to "nom
// (2).srt".
inline const QString SCopyName = QStringLiteral("%1 (%2)"); // as Windows names a second copy
// Brings its own line break, as SHelp does; the error messages below have none.
inline const QString SVersion = QStringLiteral("Sublexa %1\n");
// Goes before the usage errors, which is why they start with a small letter: "sublexa-convert:
// option inconnue : --x".
inline const QString SProgramPrefix = QStringLiteral("sublexa-convert: ");
inline const QString SUsageHint = QStringLiteral("Essayez « sublexa-convert --help ».");
inline const QString SUnknownOption = QStringLiteral("option inconnue : %1");
inline const QString SBadFormat = QStringLiteral("format inconnu : « %1 » (vtt ou srt attendu)");
// %2: the code pages' numbers, "874, 932, ..., 1258".
inline const QString SBadEncoding = QStringLiteral(
    "page de code inconnue : « %1 » (auto, ou %2, écrites aussi cp1251 ou windows-1251)");
inline const QString SMissingEncoding
    = QStringLiteral("l'option --encoding demande une page de code (auto, 1251...)");
inline const QString SMissingFormat
    = QStringLiteral("l'option --from demande un format (vtt ou srt)");
inline const QString SNoFile = QStringLiteral("aucun fichier à convertir");
// Standard output carries a single result, so a stream cannot be mixed with other files.
inline const QString SStreamAlone = QStringLiteral("« - » doit être le seul fichier");
// This rule and the next are two halves of one: a stream has no extension to tell its format, so
// it needs --from, while a named file has one and does not.
inline const QString SFromNeedsStream = QStringLiteral("--from ne s'emploie qu'avec « - »");
inline const QString SStreamNeedsFrom = QStringLiteral("« - » demande --from vtt ou --from srt");
