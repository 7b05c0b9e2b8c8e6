-- What the package needs and wixl 0.101 cannot express, added by the build with msibuild after
-- wixl: one SQL statement a line; lines starting with -- are comments.
--
-- The search for an installed nydracomm32.dll in the 32-bit system folder (wixl has no
-- FileSearch): AppSearch sets NYDRACOMM32_FOUND to its path.
CREATE TABLE `DrLocator` (`Signature_` CHAR(72) NOT NULL, `Parent` CHAR(72), `Path` CHAR(255), `Depth` SHORT PRIMARY KEY `Signature_`, `Parent`, `Path`)
INSERT INTO `Signature` (`Signature`, `FileName`) VALUES ('NydraComm32File', 'nydracomm32.dll')
INSERT INTO `DrLocator` (`Signature_`, `Path`, `Depth`) VALUES ('NydraComm32File', '[SystemFolder]', 0)
INSERT INTO `AppSearch` (`Property`, `Signature_`) VALUES ('NYDRACOMM32_FOUND', 'NydraComm32File')
-- The stand-in driver's component is installed only where no nydracomm32.dll is, or where the one
-- there is this product's own (marked in the registry: NYDRA_STANDIN_OURS), so that an upgrade
-- replaces it and an uninstallation removes it (wixl has no component Condition).
UPDATE `Component` SET `Condition` = 'NOT NYDRACOMM32_FOUND OR NYDRA_STANDIN_OURS' WHERE `Component` = 'StandInDriver'
-- The versions that a major upgrade removes: from 0.0.0 to this version, both included (the same
-- version is the other platform's package), keeping the features that they had installed. wixl
-- writes neither IncludeMaximum nor MigrateFeatures, and a key column cannot be updated: the row
-- is written again. 769 = msidbUpgradeAttributesMigrateFeatures (1) + VersionMinInclusive (256)
-- + VersionMaxInclusive (512); @VERSION@ is this package's version.
DELETE FROM `Upgrade` WHERE `ActionProperty` = 'NYDRA_OLDER_FOUND'
INSERT INTO `Upgrade` (`UpgradeCode`, `VersionMin`, `VersionMax`, `Attributes`, `ActionProperty`) VALUES ('{C934C727-8198-4384-9B4B-FFB8B9F46E84}', '0.0.0', '@VERSION@', 769, 'NYDRA_OLDER_FOUND')
-- An upgrade keeps the stand-in driver that the replaced version installed, also where
-- MigrateFeatureStates is not carried out (Wine): the feature's level is 1, installed by
-- default, when this product's stand-in is there (wixl has no feature Condition).
CREATE TABLE `Condition` (`Feature_` CHAR(38) NOT NULL, `Level` SHORT NOT NULL, `Condition` CHAR(255) PRIMARY KEY `Feature_`, `Level`)
INSERT INTO `Condition` (`Feature_`, `Level`, `Condition`) VALUES ('StandInDriver', 1, 'NYDRA_STANDIN_OURS')
