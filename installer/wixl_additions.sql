-- What the package needs and wixl 0.101 cannot express, added by the build with msibuild after
-- wixl: one SQL statement a line; lines starting with -- are comments.
--
-- The searches in the 32-bit system folder (wixl has no FileSearch): AppSearch sets
-- NYDRACOMM32_FOUND to the path of any nydracomm32.dll there, and NYDRA_STANDIN_FOUND to it only
-- when it is a stand-in: a version resource of major version 0 (sim/win32/nydracomm32.rc). A
-- file without a version resource, or of another version, is the interface maker's driver.
CREATE TABLE `DrLocator` (`Signature_` CHAR(72) NOT NULL, `Parent` CHAR(72), `Path` CHAR(255), `Depth` SHORT PRIMARY KEY `Signature_`, `Parent`, `Path`)
INSERT INTO `Signature` (`Signature`, `FileName`) VALUES ('NydraComm32File', 'nydracomm32.dll')
INSERT INTO `DrLocator` (`Signature_`, `Path`, `Depth`) VALUES ('NydraComm32File', '[SystemFolder]', 0)
INSERT INTO `AppSearch` (`Property`, `Signature_`) VALUES ('NYDRACOMM32_FOUND', 'NydraComm32File')
INSERT INTO `Signature` (`Signature`, `FileName`, `MinVersion`, `MaxVersion`) VALUES ('NydraStandInFile', 'nydracomm32.dll', '0.0.0.1', '0.65535.65535.65535')
INSERT INTO `DrLocator` (`Signature_`, `Path`, `Depth`) VALUES ('NydraStandInFile', '[SystemFolder]', 0)
INSERT INTO `AppSearch` (`Property`, `Signature_`) VALUES ('NYDRA_STANDIN_FOUND', 'NydraStandInFile')
-- The stand-in's component (its own copy in the program's folder) is installed only where no
-- nydracomm32.dll is or where a stand-in is (wixl has no component Condition); once installed it
-- stays true (Installed), since Wine's installer leaves a component whose condition is false out
-- of an uninstallation, files, marker and all.
UPDATE `Component` SET `Condition` = 'NOT NYDRACOMM32_FOUND OR NYDRA_STANDIN_FOUND OR Installed' WHERE `Component` = 'StandInDriver'
-- The copy into the system folder is a DuplicateFile row whose folder is the property
-- NYDRA_DRIVER_FOLDER, which a custom action (type 51) sets to the system folder under the same
-- condition, at every run: installing, repairing and uninstalling copy, replace or remove the
-- system folder's nydracomm32.dll only while it is absent or a stand-in. Unset, the row names
-- no folder and leaves the system folder alone. (A component's own file is removed with it
-- unless the file there has a newer version, and a maker's driver may have none: the stand-in
-- cannot be the component's own file in the system folder.)
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('SetStandInDriverFolder', 51, 'NYDRA_DRIVER_FOLDER', '[SystemFolder]')
INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('SetStandInDriverFolder', 'NOT NYDRACOMM32_FOUND OR NYDRA_STANDIN_FOUND', 60)
CREATE TABLE `DuplicateFile` (`FileKey` CHAR(72) NOT NULL, `Component_` CHAR(72) NOT NULL, `File_` CHAR(72) NOT NULL, `DestName` CHAR(255) LOCALIZABLE, `DestFolder` CHAR(72) PRIMARY KEY `FileKey`)
INSERT INTO `DuplicateFile` (`FileKey`, `Component_`, `File_`, `DestFolder`) VALUES ('StandInDriverInSystem', 'StandInDriver', 'nydracomm32.dll', 'NYDRA_DRIVER_FOLDER')
INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('RemoveDuplicateFiles', 3400)
INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('DuplicateFiles', 4210)
-- The versions that a major upgrade removes: from 0.0.0 to this version, both included (the same
-- version is the other platform's package), keeping the features that they had installed. wixl
-- writes neither IncludeMaximum nor MigrateFeatures, and a key column cannot be updated: the row
-- is written again. 769 = msidbUpgradeAttributesMigrateFeatures (1) + VersionMinInclusive (256)
-- + VersionMaxInclusive (512); @VERSION@ is this package's version.
DELETE FROM `Upgrade` WHERE `ActionProperty` = 'NYDRA_OLDER_FOUND'
INSERT INTO `Upgrade` (`UpgradeCode`, `VersionMin`, `VersionMax`, `Attributes`, `ActionProperty`) VALUES ('{C934C727-8198-4384-9B4B-FFB8B9F46E84}', '0.0.0', '@VERSION@', 769, 'NYDRA_OLDER_FOUND')
-- An upgrade keeps the stand-in driver that the replaced version installed, also where
-- MigrateFeatureStates is not carried out (Wine): the feature's level is 1, installed by
-- default, when the replaced version had installed it (its marker; wixl has no feature
-- Condition). Whether the system folder's copy is replaced is the component's own condition.
CREATE TABLE `Condition` (`Feature_` CHAR(38) NOT NULL, `Level` SHORT NOT NULL, `Condition` CHAR(255) PRIMARY KEY `Feature_`, `Level`)
INSERT INTO `Condition` (`Feature_`, `Level`, `Condition`) VALUES ('StandInDriver', 1, 'NYDRA_STANDIN_OURS')
-- A per-machine package's shortcuts go to the all-users Start menu. Windows sets
-- ProgramMenuFolder so when ALLUSERS is 1; Wine's installer (8.0) keeps the installing user's
-- menu whatever ALLUSERS says. From Windows Vista on, the all-users menu is this folder of
-- CommonAppDataFolder: set before the folders are resolved (CostFinalize), it changes nothing on
-- Windows and puts the shortcuts where they belong under Wine.
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('SetAllUsersProgramMenu', 51, 'ProgramMenuFolder', '[CommonAppDataFolder]Microsoft\Windows\Start Menu\Programs\')
INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('SetAllUsersProgramMenu', 'ALLUSERS = 1 AND VersionNT >= 600', 61)
INSERT INTO `InstallUISequence` (`Action`, `Condition`, `Sequence`) VALUES ('SetAllUsersProgramMenu', 'ALLUSERS = 1 AND VersionNT >= 600', 61)
