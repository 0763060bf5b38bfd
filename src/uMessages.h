#pragma once

#include <QString>

// Every text the program shows, once. %1, %2: QString::arg() places.

// Log of a conversion run
inline const QString SSourceFile = QStringLiteral("Fichier source : ");
inline const QString SReading = QStringLiteral("- Lecture du fichier...");
inline const QString SReadingDone = QStringLiteral("- Lecture terminée.");
inline const QString SAnalysing = QStringLiteral("- Analyse...");
inline const QString SAnalysingDone = QStringLiteral("- Analyse terminée.");
inline const QString SSaving = QStringLiteral("- Sauvegarde du fichier \"%1\"...");
inline const QString SSavingDone = QStringLiteral("- Sauvegarde terminée.");
inline const QString SSuccess = QStringLiteral("Conversion terminée avec SUCCÈS.");
inline const QString SCancelled
    = QStringLiteral("Conversion annulée à la demande de l'utilisateur.");
inline const QString SUnknownFormat = QStringLiteral("ERREUR : Format de fichier non reconnu : ");
inline const QString SInvalidUtf8 = QStringLiteral(
    "ERREUR : Le fichier source n'est pas un texte UTF-8 valide : séquence d'octets invalide "
    "à la position %1.");
inline const QString SNoTimingLine
    = QStringLiteral("ERREUR : Le fichier source ne contient aucune ligne de temps (-->).");

// Standard streams of the command-line tool
inline const QString SStandardInput = QStringLiteral("(entrée standard)");
inline const QString SStandardOutput = QStringLiteral("(sortie standard)");

// Name prompt
inline const QString SFileExistsCaption = QStringLiteral("Le fichier \"%1\" existe déjà");
inline const QString SNewNamePrompt = QStringLiteral("Saisissez un nouveau nom SANS extension :");

// Time field report
inline const QString SLineNotConform
    = QStringLiteral("ERREUR : La ligne %1 du fichier source n'est pas conforme aux "
                     "spécifications %2 :");
inline const QString SFormatVtt = QStringLiteral("WebVTT");
inline const QString SFormatSrt = QStringLiteral("SubRip (.srt)");
inline const QString SMillisecondsWrong = QStringLiteral("Les millièmes sont erronés dans le ");
inline const QString SSecondsWrong = QStringLiteral("Les secondes sont erronées dans le ");
inline const QString SMinutesWrong = QStringLiteral("Les minutes sont erronées dans le ");
inline const QString SHoursWrong = QStringLiteral("Les heures sont erronées dans le ");
inline const QString SFirstField = QStringLiteral("1er");
inline const QString SSecondField = QStringLiteral("2ème");
inline const QString STimeField = QStringLiteral(" champ de temps : ");

// Error reports
inline const QString SFieldNumberInvalid
    = QStringLiteral("GetCorrectTime : FieldNumber est invalide : ");
inline const QString SListIndexError = QStringLiteral("Index de liste hors limites (%1)");
inline const QString SCannotOpen = QStringLiteral("Impossible d'ouvrir le fichier \"%1\". %2");
inline const QString SCannotCreate = QStringLiteral("Impossible de créer le fichier \"%1\". %2");
inline const QString SCannotWriteOutput
    = QStringLiteral("Impossible d'écrire sur la sortie standard. %1");

// Reasons given by the system, in the user's language
inline const QString SErrorNotFound = QStringLiteral("Le fichier spécifié est introuvable.");
inline const QString SErrorPathNotFound
    = QStringLiteral("Le chemin d'accès spécifié est introuvable.");
inline const QString SErrorAccessDenied = QStringLiteral("Accès refusé.");
inline const QString SErrorIsFolder = QStringLiteral("Le nom désigne un dossier, pas un fichier.");
inline const QString SErrorDiskFull = QStringLiteral("Espace insuffisant sur le disque.");
inline const QString SErrorFileTooLarge = QStringLiteral("Le fichier est trop volumineux.");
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
inline const QString SErrorBrokenPipe = QStringLiteral("Le canal de communication a été fermé.");
inline const QString SErrorOther = QStringLiteral("Erreur système %1 : %2.");
